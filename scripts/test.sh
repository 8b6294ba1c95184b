#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. GUI tests need no display: they draw
# offscreen, and the few that need an X server get the Xvfb started here
# ($VELMORIN_TEST_X_DISPLAY). Extra arguments go to ctest (e.g. -L velmorin_core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORIN_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=offscreen

xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if command -v Xvfb >/dev/null 2>&1; then
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.05; done
  if [ -s "$number_file" ]; then
    export VELMORIN_TEST_X_DISPLAY=":$(head -n1 "$number_file")"
  fi
  rm -f "$number_file"
fi

ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900 "$@"
