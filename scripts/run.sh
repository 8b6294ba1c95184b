#!/usr/bin/env bash
# Installs what is missing, builds, and starts the simulator.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORIN_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "$build/bin/velmorin" "$@"
