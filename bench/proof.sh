#!/usr/bin/env bash
# What the whole proof costs on this machine, for a tree ./build.sh built:
# the CPU-seconds and the wall time of each test preset and of the fuzz step
# alone, of ./test.sh whole, and of the rebuild after one text is edited,
# one job at a time and with every core. Every figure counts the processes
# each step waits for (the tests, the tools they start, the fuzzers); the
# Wine server, which the Windows tests leave running, is not among them.
# Pin it to cores to measure a smaller machine:
#   taskset -c 0-2 bench/proof.sh
# Each step's output is kept in DIR (build/bench/proof by default); the
# script fails if a step did.
# Usage: bench/proof.sh [DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/bench/proof}
cd "$root"
mkdir -p "$out"
cores=$(nproc)
model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
echo "machine: ${model:-unknown processor}, $cores cores for this run;" \
  "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

status=0
# NAME COMMAND...: one row, wall time and CPU-seconds (user and system) of
# COMMAND and all it waited for; its output in DIR/NAME.log.
measure() {
  local name=$1 times
  shift
  times=$( {
    TIMEFORMAT='%R %U %S'
    time "$@" >"$out/$name.log" 2>&1 || echo failed >>"$out/$name.failed"
  } 2>&1)
  read -r wall user system <<<"$times"
  local result=""
  if [ -f "$out/$name.failed" ]; then
    result="  FAILED, see $out/$name.log"
    status=1
  fi
  awk -v n="$name" -v w="$wall" -v u="$user" -v s="$system" -v r="$result" \
    'BEGIN { printf "  %-36s %8.1f s wall %9.1f CPU-s%s\n", n, w, u + s, r }'
}
rm -f "$out"/*.failed

# Nothing stale is measured, and building is no part of any step below: the
# builds brought up to date, the benchmark (outside the default) with them.
. tests/steps.sh
prepare() {
  local preset
  up_to_date default asan tsan fuzz || return 1
  for preset in default asan tsan; do
    cmake --build --preset "$preset" --target bench --parallel "$cores" || return 1
  done
}
prepare >"$out/build.log" 2>&1 || {
  echo "proof.sh: the build is not up to date and cannot be brought there; see $out/build.log" >&2
  exit 1
}

echo "each step alone, with every core:"
for preset in default asan tsan; do
  measure "ctest --preset $preset" ctest --preset "$preset" -j "$cores" --no-tests=error
done
measure "fuzz step" ./test.sh fuzz
echo "./test.sh whole:"
measure "./test.sh" ./test.sh

# One text edited: its table's time changes, which is all the build looks
# at; the text itself stays as it is.
table=catalogue/menu_filter.def
echo "one text edited ($table), cmake --build --preset default:"
touch "$table"
measure "one job at a time" cmake --build --preset default --parallel 1
touch "$table"
measure "--parallel $cores" cmake --build --preset default --parallel "$cores"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
