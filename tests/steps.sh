# The steps ./test.sh and ./fuzz.sh share, sourced by both from the
# repository's root: bringing a build up to date, and what each fuzz target
# starts from.

# Globs sort by byte, whatever the caller's locale: the seed lists below, and
# so what the fuzzers start from, are the same on every machine.
export LC_ALL=C

# The folder of a preset's build.
build_dir() {
  if [ "$1" = default ]; then echo build; else echo "build/$1"; fi
}

# How many jobs to run at once: JOBS from the environment, a whole number
# of at least 1, or every core of the machine (those this process may use).
jobs_wanted() {
  local jobs=${JOBS:-$(nproc)}
  if [[ ! $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "${0##*/}: JOBS is \"$jobs\", not a whole number of jobs of at least 1" >&2
    return 2
  fi
  echo "$jobs"
}

# Brings each named preset's build up to date, so that no test runs an old
# catalogue under a name that reads like a real fault; refuses in one line
# when ./build.sh never made one.
up_to_date() {
  local preset dir log
  for preset in "$@"; do
    dir=$(build_dir "$preset")
    if [ ! -f "$dir/CMakeCache.txt" ]; then
      echo "${0##*/}: no build in $dir/; run ./build.sh first" >&2
      return 1
    fi
    log=$dir/test-sh-build.log
    if ! cmake --build --preset "$preset" --parallel "$(jobs_wanted)" >"$log" 2>&1; then
      tail -n 20 "$log" >&2
      echo "${0##*/}: cannot bring $dir/ up to date with cmake --build --preset $preset" \
        "(above; the whole output in $log)" >&2
      return 1
    fi
  done
}

# The fuzz preset's targets, build/fuzz/fuzzers/fuzz_NAME, by NAME.
fuzz_targets() {
  local fuzzer
  for fuzzer in build/fuzz/fuzzers/fuzz_*; do
    if [ -x "$fuzzer" ]; then echo "${fuzzer##*/fuzz_}"; fi
  done
}

# Every input that once crashed target NAME, in a fixed order.
fuzz_crashes() {
  local f
  for f in "tests/fuzz/crashes/$1"/*; do
    if [ -f "$f" ]; then echo "$f"; fi
  done
}

# What target NAME starts from, one file a line in a fixed order: its
# corpus, the inputs that once crashed it, and the built files it reads
# (reproducible builds, so the same tree gives the same bytes wherever it
# is checked out).
fuzz_seeds() {
  local f
  local -a built=()
  case $1 in
  pe) built=(build/windows/Zevik11_ET.dll build/windows/tests/fixtures/*/Zevik11_ET.dll) ;;
  elf) built=(build/Zevik11_ET.so build/tests/fixtures/*/Zevik11_ET.so) ;;
  tables) built=(catalogue/*.def) ;;
  po) built=(build/fuzz/catalogue.po) ;;
  esac
  for f in "tests/fuzz/corpus/$1"/* "${built[@]}"; do
    # the sanitized fixture holds the paths of its sources, which differ
    # from one checkout to the next
    case $f in */fixtures/sanitized/*) continue ;; esac
    if [ -f "$f" ]; then echo "$f"; fi
  done
  fuzz_crashes "$1"
}

# The PO reader's target starts from the catalogue as packtool exports it.
fuzz_prepare() {
  env -u SOURCE_DATE_EPOCH build/packtool export -o build/fuzz/catalogue.po .
}

# JOBS DIR FUNCTION NAME...: FUNCTION NAME run side by side, JOBS at a time
# in the order given, each NAME's output kept in DIR (a slash of NAME read as
# an underscore), then printed in the order given, whichever ended first;
# fails if any did.
side_by_side() {
  local jobs=$1 dir=$2 run=$3 name running=0 status=0
  shift 3
  mkdir -p "$dir"
  for name in "$@"; do
    if ((running == jobs)); then
      wait -n || status=1
      running=$((running - 1))
    fi
    "$run" "$name" >"$dir/${name//\//_}.out" 2>&1 &
    running=$((running + 1))
  done
  while ((running > 0)); do
    wait -n || status=1
    running=$((running - 1))
  done
  for name in "$@"; do
    cat "$dir/${name//\//_}.out"
  done
  return "$status"
}
