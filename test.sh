#!/usr/bin/env bash
# Runs every test: the native suite, the DLL's layout and the Windows host
# programs under Wine, then the native suite under AddressSanitizer with
# UndefinedBehaviorSanitizer and under ThreadSanitizer. Build first with
# ./build.sh. Every preset runs; the script fails if any test failed.
set -euo pipefail
cd "$(dirname "$0")"

status=0
for preset in default asan tsan; do
  ctest --preset "$preset" || status=1
done
exit "$status"
