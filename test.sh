#!/usr/bin/env bash
# Runs every test: the native suite, the DLL's layout and the Windows host
# programs under Wine, then the native suite under AddressSanitizer with
# UndefinedBehaviorSanitizer and under ThreadSanitizer, then the fuzz targets
# for a fixed time. Build first with ./build.sh. Every preset runs; the script
# fails if any test failed.
set -euo pipefail
cd "$(dirname "$0")"

# Test what is in the tree, not what a build last saw: each preset's build is
# brought up to date first (after an edit, seconds), so none runs an old
# catalogue under a name that reads like a real fault.
for preset in default asan tsan fuzz; do
  dir=build/$preset
  if [ "$preset" = default ]; then dir=build; fi
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    echo "test.sh: no build in $dir/; run ./build.sh first" >&2
    exit 1
  fi
  log=$dir/test-sh-build.log
  if ! cmake --build --preset "$preset" --parallel "$(nproc)" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "test.sh: cannot bring $dir/ up to date with cmake --build --preset $preset" \
      "(above; the whole output in $log)" >&2
    exit 1
  fi
done

status=0
for preset in default asan tsan; do
  # a build without tests is a failure too, not a pass
  ctest --preset "$preset" --no-tests=error || status=1
done
# The fuzz preset's targets, build/fuzz/fuzzers/fuzz_NAME: each replays every
# input that ever crashed it (tests/fuzz/crashes/NAME/), then fuzzes for 20
# seconds from its corpus (tests/fuzz/corpus/NAME/) and the built artefacts
# below, all targets at once. Logs and any new crash go to build/fuzz/runs/NAME/.
declare -A fuzz_seeds=(
  [pe]="build/windows/Zevik11_ET.dll build/windows/tests/fixtures/*/Zevik11_ET.dll"
  [elf]="build/Zevik11_ET.so build/tests/fixtures/*/Zevik11_ET.so"
  [tables]="catalogue/*.def"
  [po]="build/fuzz/catalogue.po")
# an exported PO file seeds the PO reader's target
build/packtool export -o build/fuzz/catalogue.po . || status=1
fuzzers=(build/fuzz/fuzzers/fuzz_*)
if [ ! -x "${fuzzers[0]}" ]; then
  echo "no fuzz targets in build/fuzz/fuzzers: run ./build.sh first" >&2
  status=1
fi
fuzzing=()
for fuzzer in "${fuzzers[@]}"; do
  [ -x "$fuzzer" ] || continue
  name=${fuzzer##*/fuzz_}
  run=build/fuzz/runs/$name
  rm -rf "$run"
  mkdir -p "$run/new" "$run/seeds"
  for seed in ${fuzz_seeds[$name]:-}; do
    if [ -f "$seed" ]; then cp "$seed" "$run/seeds/${seed//\//_}"; fi
  done
  (
    shopt -s nullglob
    corpus=("tests/fuzz/corpus/$name") crashes=("tests/fuzz/crashes/$name"/*)
    if [ ! -d "${corpus[0]}" ]; then corpus=(); fi
    if ((${#crashes[@]})) && ! "$fuzzer" -timeout=10 "${crashes[@]}" >"$run/replay.log" 2>&1; then
      echo "fuzz_$name: an input that once crashed it fails again, see $run/replay.log" >&2
      exit 1
    fi
    if ! "$fuzzer" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$run/" "$run/new" "${corpus[@]}" "$run/seeds" >"$run/fuzz.log" 2>&1; then
      echo "fuzz_$name: crashed, the input is in $run/ (add it to tests/fuzz/crashes/$name/):" >&2
      grep -m1 -A3 'ERROR' "$run/fuzz.log" >&2
      exit 1
    fi
    echo "fuzz_$name: ${#crashes[@]} known crashes replayed;" \
      "$(grep -m1 '^Done' "$run/fuzz.log"), no crash"
  ) &
  fuzzing+=($!)
done
for job in "${fuzzing[@]}"; do
  wait "$job" || status=1
done
exit "$status"
