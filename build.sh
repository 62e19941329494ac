#!/usr/bin/env bash
# Builds the native library, the Windows DLL and the tests, installing any
# missing prerequisite from Debian's packages when run as root.
# Usage: [JOBS=N] ./build.sh; JOBS is how many compiles run at once, every
# core of the machine unless given: fewer on a machine others share.
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake make g++ binutils libgtest-dev libbenchmark-dev valgrind libcli11-dev
  nlohmann-json3-dev g++-mingw-w64-x86-64 wine wine64 zip gettext libgettextpo-dev hunspell
  myspell-et libhunspell-dev libelf-dev clang-14 libclang-rt-14-dev strace chromium libpng-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  else
    echo "Missing prerequisites. Run as root: apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

. tests/steps.sh
jobs=$(jobs_wanted) || exit 2

# Every preset's build: the native library, tools and tests with the Windows
# DLL cross-built beside them (default); the native tests again under the
# sanitizers (asan, tsan), which ./test.sh runs too; the readers' libFuzzer
# targets (fuzz, clang), which ./test.sh runs briefly.
presets=(default asan tsan fuzz)
for preset in "${presets[@]}"; do
  mkdir -p "$(build_dir "$preset")"
  cmake --preset "$preset" >"$(build_dir "$preset")/configure-sh.log" 2>&1 || {
    cat "$(build_dir "$preset")/configure-sh.log" >&2
    exit 1
  }
done

# PRESET JOBS: one build, its output in its folder's build-sh.log.
build_preset() {
  local log
  log=$(build_dir "$1")/build-sh.log
  local -a targets=()
  # the benchmark is outside the default build (a text edit leaves it alone);
  # a fresh build makes it once, for the smoke tests and bench/runs.sh
  if [ "$1" != fuzz ]; then targets=(--target all bench); fi
  if cmake --build --preset "$1" --parallel "$2" "${targets[@]}" >"$log" 2>&1; then
    echo "built $1"
  else
    tail -n 30 "$log" >&2
    echo "build.sh: the $1 build failed (above; the whole output in $log)" >&2
    return 1
  fi
}

# Side by side where the machine has the cores, each build with half of the
# jobs, so that none waits on another's last link; one after another, each
# with every job, where it has not.
status=0
if ((jobs >= 6)); then
  pids=()
  for preset in "${presets[@]}"; do
    build_preset "$preset" $(((jobs + 1) / 2)) &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || status=1
  done
else
  for preset in "${presets[@]}"; do
    build_preset "$preset" "$jobs" || status=1
  done
fi
exit "$status"
