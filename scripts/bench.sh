#!/usr/bin/env bash
# Builds and runs the benchmarks. Arguments go to every benchmark executable
# (e.g. --benchmark_filter=tick). Set VELMORIN_BENCH_ONLY=bench_sim to run one executable.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORIN_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
# The session benchmark drives the real program in an X window: with no display of our own, it
# gets the Xvfb the tests use.
if [ -z "${VELMORIN_BENCH_X_DISPLAY:-}${DISPLAY:-}" ]; then
  source "$root/scripts/test-display.sh"
  [ -n "${VELMORIN_TEST_X_DISPLAY:-}" ] && export VELMORIN_BENCH_X_DISPLAY=$VELMORIN_TEST_X_DISPLAY
fi
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
for exe in "$build"/bin/bench_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  if [ -n "${VELMORIN_BENCH_ONLY:-}" ] && [ "$name" != "$VELMORIN_BENCH_ONLY" ]; then continue; fi
  echo "== $name"
  "$exe" "$@"
done
