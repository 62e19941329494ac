#!/usr/bin/env bash
# How the translators' tools grow with the catalogue: a scratch copy of the
# tree per factor (1, 10 and 100 by default), its catalogue made that many
# times larger by build/bench/scale_tree, built natively with the default
# preset's flags (the build gate among them, so the larger tree has no
# findings), then each tool timed once on it. Prints a table of seconds and
# each step's growth. Not a test: nothing is asserted.
# Usage: bench/scale.sh [DIR] [FACTOR...]   (DIR by default build/bench/scale)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/bench/scale}
shift || true
factors=("${@:-1 10 100}")
read -r -a factors <<<"${factors[*]}"
scale_tree=$root/build/bench/scale_tree
# outside the build's default, with the benchmark
cmake --build "$root/build" --target scale_tree >/dev/null ||
  { echo "cannot build $scale_tree: run ./build.sh first" >&2; exit 2; }
mkdir -p "$out"

seconds() { # the wall time of a command, its output kept in $out/last.*
  local start end
  start=$(date +%s.%N)
  "$@" >"$out/last.out" 2>"$out/last.err" || true
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

declare -A took
tools=(build check export import dump diff)
for f in "${factors[@]}"; do
  tree=$out/x$f
  rm -rf "$tree" && mkdir -p "$tree"
  tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -
  entries=$("$scale_tree" "$tree" "$f")
  echo "x$f: $entries" >&2
  cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release -DZEVIK_WERROR=ON \
    -DZEVIK_WINDOWS=OFF >"$out/x$f.configure.log"
  took[$f,build]=$(seconds cmake --build "$tree/build" -j6 --target packtool Zevik11_ET)
  [ -f "$tree/build/Zevik11_ET.so" ] || { cat "$out/last.out" "$out/last.err" >&2; exit 1; }
  tool=$tree/build/packtool
  took[$f,check]=$(seconds "$tool" check "$tree")
  grep -q "no findings" "$out/last.out" || { tail -3 "$out/last.out" >&2; exit 1; }
  took[$f,export]=$(seconds "$tool" export "$tree" -o "$tree/x.po")
  # one text of the pack's own changed, not its copies
  awk '!done && $0 == "msgstr \"Uue pildi loomine\"" { print "msgstr \"Uue pildi tegemine\""; done = 1; next }
       { print }' "$tree/x.po" >"$tree/edited.po"
  took[$f,import]=$(seconds "$tool" import "$tree/edited.po" "$tree")
  grep -q "^1 text changed" "$out/last.out" || { cat "$out/last.out" >&2; exit 1; }
  took[$f,dump]=$(seconds "$tool" dump "$tree/build/Zevik11_ET.so")
  cp "$tree/build/Zevik11_ET.so" "$tree/old.so"
  took[$f,diff]=$(seconds "$tool" diff "$tree/old.so" "$tree/build/Zevik11_ET.so")
done

printf '%-8s' "tool"
for f in "${factors[@]}"; do printf '%12s' "x$f"; done
printf '   growth a step\n'
for t in "${tools[@]}"; do
  printf '%-8s' "$t"
  for f in "${factors[@]}"; do printf '%12.3f' "${took[$f,$t]}"; done
  printf '  '
  prev=""
  for f in "${factors[@]}"; do
    [ -n "$prev" ] && awk -v a="${took[$prev,$t]}" -v b="${took[$f,$t]}" \
      'BEGIN { printf " x%.1f", (a > 0 ? b / a : 0) }'
    prev=$f
  done
  printf '\n'
done
