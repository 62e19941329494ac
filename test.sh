#!/usr/bin/env bash
# Runs every test: the native suite, the DLL's layout and the Windows host
# program under Wine. Build first with ./build.sh.
set -euo pipefail
cd "$(dirname "$0")"

ctest --preset default
