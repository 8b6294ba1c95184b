#!/usr/bin/env bash
# Configures (once) and builds the whole tree into build/ (or $VELMORIN_BUILD_DIR). Compiles
# through ccache when it is installed, so rebuilding a tree that was built before takes seconds.
# Extra arguments go to the first configure; VELMORIN_JOBS limits the parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORIN_BUILD_DIR:-$root/build}
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@" >/dev/null
fi
cmake --build "$build" ${VELMORIN_JOBS:+-j "$VELMORIN_JOBS"}
