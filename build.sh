#!/usr/bin/env bash
# Builds the native library, the Windows DLL and the tests, installing any
# missing prerequisite from Debian's packages when run as root.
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

cmake --preset default
cmake --build --preset default --parallel "$(nproc)"
# The native tests again under the sanitizers; ./test.sh runs them too.
for preset in asan tsan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" --parallel "$(nproc)"
done
# The readers' libFuzzer targets (clang); ./test.sh runs them briefly.
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$(nproc)"
