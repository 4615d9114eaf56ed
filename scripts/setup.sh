#!/usr/bin/env bash
# Installs what Barrage needs on Debian 12 (only what is missing) and builds it: every target, or only
# the targets given.
# Usage: scripts/setup.sh [debug|release|asan [TARGET...]]   (default: release)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
targets=("${@:2}")

packages=(
  cmake g++ ninja-build pkg-config
  libsdl2-dev libbullet-dev libimgui-dev libopenal-dev libsndfile1-dev libsqlite3-dev
  nlohmann-json3-dev libspdlog-dev libcli11-dev libgles-dev libegl-dev libgl-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils mesa-utils libgl1-mesa-dri fonts-dejavu-core sox openbox xdotool python3 sqlite3
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset" >/dev/null
if ((${#targets[@]})); then
  cmake --build --preset "$preset" --target "${targets[@]}"
else
  cmake --build --preset "$preset"
fi
