#!/usr/bin/env bash
# Builds and runs the benchmarks. Arguments go to every benchmark executable
# (e.g. --benchmark_filter=tick). Set VELMORIN_BENCH_ONLY=bench_sim to run one executable.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORIN_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
for exe in "$build"/bin/bench_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  if [ -n "${VELMORIN_BENCH_ONLY:-}" ] && [ "$name" != "$VELMORIN_BENCH_ONLY" ]; then continue; fi
  echo "== $name"
  "$exe" "$@"
done
