#!/usr/bin/env bash
# Runs the native benchmark and the Windows one under Wine RUNS times each (5
# by default), each run a process of its own so that each gets its own address
# layout, keeps every run's output in DIR, and prints each ratio as
# min / median / max over the runs. Usage: bench/runs.sh [RUNS] [DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
out=${2:-$root/build/bench/runs}
mkdir -p "$out"
export WINEPREFIX=$root/build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
[ -d "$WINEPREFIX" ] || wine wineboot --init
for i in $(seq "$runs"); do
  "$root/build/bench/pack_bench" >"$out/native-$i.txt"
done
for i in $(seq "$runs"); do
  (cd "$root/build/windows" && wine pack_bench.exe) >"$out/wine-$i.txt"
done

# A ratio line reads "  full/entries / full/dispatch_floor   1.198".
for kind in native wine; do
  echo "$kind ($runs runs): min / median / max"
  cat "$out/$kind"-*.txt | awk '$2 == "/" && NF == 4 { print $1 "|" $3, $4 }' | sort -k1,1 -k2,2g |
    awk '
      function report() { if (n) printf "  %-40s %.2f / %.2f / %.2f\n", name, v[1], n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2, v[n] }
      $1 != key { report(); key = $1; name = key; sub(/\|/, " / ", name); n = 0 }
      { v[++n] = $2 }
      END { report() }'
done
