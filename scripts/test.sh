#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. GUI tests need no display: they draw
# offscreen, and the few that need an X server get the Xvfb started here
# ($VELMORIN_TEST_X_DISPLAY). Extra arguments go to ctest (e.g. -L velmorin_core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORIN_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
source "$root/scripts/test-display.sh"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900 "$@"
