#!/usr/bin/env bash
# Fuzzes every target for SECONDS (default 600), all at once, each from a
# fresh random seed, starting from the same seeds as ./test.sh's fixed step and
# from what earlier runs of this script found. Not a test: ./test.sh's fixed
# step gates a change; this one looks further. Each target's log, the corpus it
# grows and any crash it finds stay in build/fuzz/runs/NAME/. To keep a crash,
# copy its file to tests/fuzz/crashes/NAME/: from then on ./test.sh replays it.
set -euo pipefail
cd "$(dirname "$0")"
. tests/steps.sh

seconds=${1:-600}
if [[ ! $seconds =~ ^[1-9][0-9]*$ ]] || (($# > 1)); then
  echo "usage: ./fuzz.sh [SECONDS]" >&2
  exit 2
fi
up_to_date default fuzz || exit 1
mapfile -t names < <(fuzz_targets)
if ((${#names[@]} == 0)); then
  echo "fuzz.sh: no fuzz targets in build/fuzz/fuzzers: run ./build.sh first" >&2
  exit 1
fi
fuzz_prepare

# One target for `seconds`; libFuzzer picks the seed and logs it ("Seed: N"),
# so a run can be repeated with -seed=N.
fuzz_long() {
  local name=$1 run=build/fuzz/runs/$1
  mkdir -p "$run/corpus"
  fuzz_seeds "$name" | paste -sd, >"$run/seed_inputs"
  if build/fuzz/fuzzers/fuzz_"$name" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$run/" \
    -seed_inputs="@$run/seed_inputs" "$run/corpus" >"$run/fuzz.log" 2>&1; then
    echo "fuzz_$name: $(grep -m1 '^Done' "$run/fuzz.log"), no crash ($(grep -m1 -o 'Seed: [0-9]*' "$run/fuzz.log"))"
  else
    echo "fuzz_$name: crashed ($(grep -m1 -o 'Seed: [0-9]*' "$run/fuzz.log")); the input:" \
      "$(grep -m1 -o "$run/[a-z]*-[0-9a-f]*" "$run/fuzz.log" || echo "see $run/fuzz.log")"
    grep -m1 -A3 -E 'ERROR|runtime error|deadly signal' "$run/fuzz.log" || true
    return 1
  fi
}

echo "fuzzing ${names[*]} for $seconds seconds each, side by side"
status=0
side_by_side "${#names[@]}" build/fuzz/runs fuzz_long "${names[@]}" || status=1
if ((status)); then
  echo "A crash found: copy its file to tests/fuzz/crashes/NAME/, mend the fault, and" \
    "./test.sh replays it from then on (see the README)."
fi
exit "$status"
