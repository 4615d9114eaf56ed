#!/usr/bin/env bash
# ARM64, the CPU of phones: installs Debian's aarch64 cross toolchain, the arm64 libraries and
# qemu-user, cross-builds with cmake/toolchains/aarch64-linux-gnu.cmake (the game, its headless test
# suites and the phone's libmain.so, in one build), runs the suites under qemu, and compares every
# shipped level's replay with the host's: same outcome, and how far apart the player ends.
# Usage: scripts/arm64.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# The host's game, for the replays compared at the end.
scripts/setup.sh release barrage

arm64=(libsdl2-dev libbullet-dev libimgui-dev libopenal-dev libsndfile1-dev libsqlite3-dev libspdlog-dev
       libgles-dev libegl-dev libgl-dev libstb-dev libgtest-dev libgmock-dev)
packages=(g++-aarch64-linux-gnu qemu-user-static "${arm64[@]/%/:arm64}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  dpkg --print-foreign-architectures | grep -qx arm64 || "${sudo_cmd[@]}" dpkg --add-architecture arm64
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake --preset arm64 >/dev/null
cmake --build --preset arm64 --target barrage barrage_engine_tests barrage_game_tests barrage_scenes_tests main
export XDG_DATA_HOME="$PWD/build/arm64/xdg-data" ALSOFT_DRIVERS=null
mkdir -p "$XDG_DATA_HOME"
# The emulator holds descriptors of its own, so the test that leaves the game only seven has none
# left for it under qemu; the host suites run it.
ctest --preset arm64 -j"$(nproc)" -L "engine|game|scenes" -E "SolveCommand.ASearchThatCannotStartItsProcessesSaysSo"

echo "== libmain.so for a phone's SDL activity (BARRAGE_MOBILE)"
# grep reads all of nm's output (no -q), so pipefail never sees nm cut off.
if aarch64-linux-gnu-nm -D build/arm64/libmain.so | grep " T SDL_main" >/dev/null; then
  echo "libmain.so exports SDL_main"
else
  echo "libmain.so does not export SDL_main" >&2
  exit 1
fi

echo "== shipped solutions: x86-64 against ARM64 (final dumps)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for solution in assets/scenes/level*.solution; do
  name=$(basename "$solution" .solution)
  level=$((10#${name#level}))
  for arch in host arm64; do
    if [ "$arch" = host ]; then bin=(build/release/barrage); else bin=(qemu-aarch64-static build/arm64/barrage); fi
    "${bin[@]}" --headless --assets build/release/assets --scene "$level" --input "$solution" \
      --prefs "$work/$name-$arch.sqlite" --dump "$work/$name-$arch.dump" >/dev/null
  done
  python3 - "$work/$name-host.dump" "$work/$name-arm64.dump" "$name" <<'PY'
import json, sys
host, arm = (json.loads(open(p).read().strip().split("\n")[-1]) for p in sys.argv[1:3])
# Won: the win panel shows and the level is frozen (the last level writes no progress).
def won(d):
    panel = [o for o in d["objects"] if o["path"] == "Canvas/WinPanel"]
    return d["timeScale"] == 0 and bool(panel) and panel[0]["active"]
def player(d):
    return next((o["position"] for o in d["objects"] if o["path"] == "Player"), None)
a, b = player(host), player(arm)
gap = max(abs(x - y) for x, y in zip(a, b)) if a and b else float("nan")
print("%s: %s, %s, player's position differs by %.3g" % (
    sys.argv[3], "identical dumps" if host == arm else "dumps differ",
    "both won" if won(host) and won(arm) else "OUTCOME DIFFERS", gap))
sys.exit(0 if won(host) and won(arm) else 1)
PY
done
