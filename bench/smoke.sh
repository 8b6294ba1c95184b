#!/usr/bin/env bash
# Runs every benchmark of one executable once, briefly, as a test: usage
#   smoke.sh <bench executable> [x] [NAME=value ...]
# "x" runs it on the tests' X server ($VELMORIN_TEST_X_DISPLAY, as VELMORIN_BENCH_X_DISPLAY) and
# skips it (exit 77) without one; NAME=value pairs go to its environment. Google Benchmark exits
# 0 when a benchmark reports an error, so the output is read for it too.
set -uo pipefail
exe=$1
shift
if [ "${1:-}" = x ]; then
  shift
  if [ -z "${VELMORIN_TEST_X_DISPLAY:-}" ]; then
    echo "skipped: no X server for the tests (VELMORIN_TEST_X_DISPLAY is unset)"
    exit 77
  fi
  export VELMORIN_BENCH_X_DISPLAY=$VELMORIN_TEST_X_DISPLAY
fi
for pair in "$@"; do export "$pair"; done
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}

output=$(mktemp)
trap 'rm -f "$output"' EXIT
started=$(date +%s.%N)
"$exe" --benchmark_min_time=0 --benchmark_repetitions=1 --benchmark_color=false 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
seconds=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
errors=$(grep -c 'ERROR OCCURRED' "$output")
echo "smoke: $(basename "$exe") took ${seconds} s, exit status $status, $errors benchmark(s) with an error"
[ "$status" -eq 0 ] && [ "$errors" -eq 0 ]
