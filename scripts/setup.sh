#!/usr/bin/env bash
# Installs what the build needs and is missing: Debian packages, then the two tree-sitter
# grammars (fetched with npm into the build folder, never committed). Quick and offline
# when everything is already there.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORIN_BUILD_DIR:-$root/build}

packages=(
  g++ cmake ninja-build pkg-config git ca-certificates
  libsdl2-dev libepoxy-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libx11-dev libxtst-dev
  libcairo2-dev libpango1.0-dev fonts-inter fonts-liberation2 fonts-dejavu-core
  libatk1.0-dev libatk-bridge2.0-dev libatspi2.0-dev at-spi2-core dbus libdbus-1-dev libicu-dev libxkbcommon-dev libglm-dev
  nlohmann-json3-dev libtomlplusplus-dev libtree-sitter-dev libzstd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick mesa-utils ccache
  fonts-noto-color-emoji
)

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm may come from Debian or from another Node.js install; either serves.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

grammars=$build/grammars
for spec in tree-sitter-rust@0.23.3 tree-sitter-python@0.23.6; do
  name=${spec%@*}
  dest=$grammars/$name
  [ -f "$dest/.fetched" ] && continue
  echo "setup: fetching $spec"
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "$spec" >/dev/null)
  rm -rf "$dest" && mkdir -p "$dest"
  tar -xzf "$tmp"/*.tgz -C "$dest" --strip-components=1
  rm -rf "$tmp"
  touch "$dest/.fetched"
done
