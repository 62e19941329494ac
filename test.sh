#!/usr/bin/env bash
# Runs every test: the native suite, the DLL's layout and the Windows host
# programs under Wine, then the native suite under AddressSanitizer with
# UndefinedBehaviorSanitizer and under ThreadSanitizer. Build first with
# ./build.sh. Every preset runs; the script fails if any test failed.
set -euo pipefail
cd "$(dirname "$0")"

for dir in build build/asan build/tsan; do
  if [ ! -f "$dir/CTestTestfile.cmake" ]; then
    echo "test.sh: no build in $dir/; run ./build.sh first" >&2
    exit 1
  fi
done

status=0
for preset in default asan tsan; do
  # a build without tests is a failure too, not a pass
  ctest --preset "$preset" --no-tests=error || status=1
done
exit "$status"
