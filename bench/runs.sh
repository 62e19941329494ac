#!/usr/bin/env bash
# Runs the native benchmark and the Windows one under Wine RUNS times each (5
# by default), each run a process of its own so that each gets its own address
# layout, keeps every run's output in DIR, and prints each ratio as
# min / median / max over the runs. Then the host's first pass in FRESH
# processes of its own (31 by default; FRESH in the environment), one sample
# each, beside the warm passes of the runs in both orders.
# Usage: bench/runs.sh [RUNS] [DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
fresh=${FRESH:-31}
out=${2:-$root/build/bench/runs}
mkdir -p "$out"
# the benchmark is outside the build's default: built here, for both platforms
cmake --build --preset default --target bench --parallel "${JOBS:-$(nproc)}" >"$out/build.log" 2>&1 || {
  tail -n 20 "$out/build.log" >&2
  echo "runs.sh: cannot build the benchmark (above; the whole output in $out/build.log)" >&2
  exit 1
}
export WINEPREFIX=$root/build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
[ -d "$WINEPREFIX" ] || wine wineboot --init
# the machine, since every figure is its own
model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
echo "machine: ${model:-unknown processor}, $(nproc) cores; load average before the runs:" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
echo "system: $(. /etc/os-release && echo "$PRETTY_NAME"), GCC $(g++ -dumpfullversion)," \
  "$(wine --version 2>/dev/null)"
for i in $(seq "$runs"); do
  "$root/build/bench/pack_bench" >"$out/native-$i.txt" 2>"$out/native-$i.err"
done
for i in $(seq "$runs"); do
  (cd "$root/build/windows" && wine pack_bench.exe) >"$out/wine-$i.txt"
done
# one process a sample: the pack loaded, its keys resolved, one pass timed
for i in $(seq "$fresh"); do
  "$root/build/bench/pack_bench" --fresh-first-pass
done >"$out/fresh-native.txt"
for i in $(seq "$fresh"); do
  (cd "$root/build/windows" && wine pack_bench.exe --fresh-first-pass)
done >"$out/fresh-wine.txt"
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

# The Windows harness ends its lines with CR LF. A ratio line reads
# "  shuffled/full/entries / shuffled/full/dispatch_floor   1.198", a time line
# "  first_pass   16.20 us".
summary() {
  sort -k1,1 -k2,2g |
    awk -v unit="$1" '
      function report() { if (n) printf "  %-64s %.2f / %.2f / %.2f%s\n", name, v[1], n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2, v[n], unit }
      $1 != key { report(); key = $1; name = key; sub(/\|/, " / ", name); n = 0 }
      { v[++n] = $2 }
      END { report() }'
}
for kind in native wine; do
  echo "$kind ($runs runs): min / median / max"
  cat "$out/$kind"-*.txt | tr -d '\r' | awk '$2 == "/" && NF == 4 { print $1 "|" $3, $4 }' |
    summary ""
  echo "$kind ($runs runs): one pass, min / median / max"
  cat "$out/$kind"-*.txt | tr -d '\r' | awk '$3 == "us" && NF == 3 { print $1, $2 }' | summary " us"
done
median() { sort -g | awk '{ v[++n] = $1 } END { if (n) print n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }'; }
for kind in native wine; do
  echo "$kind ($fresh fresh processes): first pass, min / median / max"
  tr -d '\r' <"$out/fresh-$kind.txt" | awk '$1 == "fresh_first_pass" { print $1, $2 }' | summary " us"
  first=$(tr -d '\r' <"$out/fresh-$kind.txt" | awk '$1 == "fresh_first_pass" { print $2 }' | median)
  echo "$kind: the fresh first pass's median against the runs' medians"
  for name in fixed_order/full/entries shuffled/full/entries first_pass load_and_resolve; do
    warm=$(cat "$out/$kind"-*.txt | tr -d '\r' | awk -v n="$name" '$1 == n && $3 == "us" { print $2 }' | median)
    awk -v f="$first" -v w="$warm" -v n="$name" \
      'BEGIN { if (w > 0) printf "  %-64s %.2f\n", "fresh_first_pass / " n, f / w }'
  done
done
