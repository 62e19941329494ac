#!/usr/bin/env bash
# Runs every test: the native suite, the DLL's layout and the Windows host
# programs under Wine; the native suite under AddressSanitizer with
# UndefinedBehaviorSanitizer and under ThreadSanitizer; and the fuzz targets,
# each replaying its corpus and the inputs that once crashed it, then fuzzing
# a fixed number of runs from a fixed seed, so the same tree gives the same
# answer on every machine (./fuzz.sh fuzzes for longer, from a fresh seed).
# Build first with ./build.sh. Every preset runs; the script fails if any
# test failed.
set -euo pipefail
cd "$(dirname "$0")"
. tests/steps.sh

# Test what is in the tree, not what a build last saw.
up_to_date default asan tsan fuzz || exit 1

presets=(default asan tsan)
cores=$(nproc)
# Side by side where the machine has the cores for it, their -j's sharing
# them; one after another, each with every core, where it has not.
if ((cores >= 6)); then
  jobs=$((cores / ${#presets[@]}))
else
  jobs=$cores
fi

# One preset's tests, its whole output into its build's test-sh-ctest.log; a
# build without tests is a failure too, not a pass.
run_preset() {
  ctest --preset "$1" -j "$jobs" --no-tests=error >"$(build_dir "$1")/test-sh-ctest.log" 2>&1
}

# One fuzz target: every corpus and crash input replayed, then a fixed number
# of runs from seed 1, starting from the seeds in their fixed order and an
# empty folder for what it adds. Logs and any new crash go to
# build/fuzz/fixed/NAME/. What would make two runs differ is off: the timed
# corpus reload and allocator purge, comparison tracing (the sanitizers'
# pointer checks feed it addresses, which differ from run to run), and a
# timeout whose alarm could interrupt a read within so short a run. The fuzz
# preset builds without stack-depth coverage for the same reason. Each runs
# with the addresses of one run the same as the next (setarch -R, where the
# system allows it): with addresses random, a few branches of the PO target
# turn with them.
declare -A fuzz_runs=([pe]=40000 [elf]=40000 [tables]=6000 [po]=20000)
same_addresses=(setarch -R)
if ! setarch -R true 2>/dev/null; then same_addresses=(); fi
fuzz_fixed() {
  local name=$1 fuzzer=build/fuzz/fuzzers/fuzz_$1 run=build/fuzz/fixed/$1
  local -a seeds
  rm -rf "$run"
  mkdir -p "$run/new"
  fuzz_seeds "$name" >"$run/seeds.txt"
  mapfile -t seeds <"$run/seeds.txt"
  if ((${#seeds[@]})) &&
    ! "$fuzzer" -timeout=10 -rss_limit_mb=2048 "${seeds[@]}" >"$run/replay.log" 2>&1; then
    echo "fuzz_$name: an input of its corpus or one that once crashed it fails," \
      "see $run/replay.log" >&2
    return 1
  fi
  # libFuzzer takes a list of files as "@FILE", its names joined by commas
  paste -sd, "$run/seeds.txt" >"$run/seed_inputs"
  if ! "${same_addresses[@]}" "$fuzzer" -seed=1 -runs="${fuzz_runs[$name]:-10000}" -reload=0 \
    -purge_allocator_interval=-1 -use_cmp=0 -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$run/" -seed_inputs="@$run/seed_inputs" "$run/new" >"$run/fuzz.log" 2>&1; then
    echo "fuzz_$name: crashed, the input is in $run/ (add it to tests/fuzz/crashes/$name/):" >&2
    grep -m1 -A3 -E 'ERROR|runtime error|deadly signal' "$run/fuzz.log" >&2
    return 1
  fi
  # the counts of the last line, without its times and memory, and the run count
  echo "fuzz_$name: ${#seeds[@]} inputs replayed; $(grep -m1 '^Done' "$run/fuzz.log" |
    cut -d' ' -f1-3);" "$(grep -m1 -o 'DONE .*corp: [^ ]*' "$run/fuzz.log" | tr -s ' ' |
      cut -d' ' -f2-); no crash"
}

fuzz_step() {
  local -a names
  mapfile -t names < <(fuzz_targets)
  if ((${#names[@]} == 0)); then
    echo "no fuzz targets in build/fuzz/fuzzers: run ./build.sh first" >&2
    return 1
  fi
  fuzz_prepare || return 1
  side_by_side build/fuzz/fixed fuzz_fixed "${names[@]}"
}

status=0
if ((cores >= 6)); then
  pids=()
  for preset in "${presets[@]}"; do
    run_preset "$preset" &
    pids+=($!)
  done
  fuzz_step >build/fuzz/test-sh-fuzz.log 2>&1 &
  fuzz=$!
  for i in "${!presets[@]}"; do
    wait "${pids[$i]}" || status=1
  done
  wait "$fuzz" || status=1
else
  for preset in "${presets[@]}"; do
    run_preset "$preset" || status=1
  done
  fuzz_step >build/fuzz/test-sh-fuzz.log 2>&1 || status=1
fi

# Each preset's output whole and in order, so that its closing lines ("100%
# tests passed, 0 tests failed out of N") read as they would alone.
for preset in "${presets[@]}"; do
  echo "=== ctest --preset $preset"
  cat "$(build_dir "$preset")/test-sh-ctest.log"
done
echo "=== fuzz"
cat build/fuzz/test-sh-fuzz.log
exit "$status"
