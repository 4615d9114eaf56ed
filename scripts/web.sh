#!/usr/bin/env bash
# The web build: installs Debian's Emscripten and Chromium (for the browser tests), builds the
# libraries once into a cache outside the source tree (scripts/web_deps.sh), then the game twice
# from one set of WebAssembly objects: build/web/node/barrage.js, the headless game for node with the
# native command line, and build/web/site/, the page a phone plays.
# Usage: scripts/web.sh [--deps-only]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten chromium cmake ninja-build python3 dpkg-dev tcl fonts-dejavu-core
          libstb-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev libopenal-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y \
    --no-install-recommends "${missing[@]}"
fi

# Emscripten's optimiser needs Debian's acorn, which another node build on the path cannot see.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
deps=$(scripts/web_deps.sh | tail -1)
[ "${1:-}" = --deps-only ] && exit 0

cmake --preset web -DBARRAGE_WEB_DEPS="$deps" >/dev/null
cmake --build --preset web -j"${WEB_JOBS:-6}"
