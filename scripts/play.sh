#!/usr/bin/env bash
# Sets everything up and starts the game: in a window where there is a display, otherwise a
# headless playthrough of the shipped levels. Extra arguments go to `barrage`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
bin=build/release/barrage
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi
echo "No display: playing the shipped levels headless (progress kept in build/release/playthrough.sqlite)."
rm -f build/release/playthrough.sqlite*
"$bin" --headless --prefs build/release/playthrough.sqlite \
  --input assets/scenes/playthrough.solution --dump build/release/playthrough.dump "$@"
last=$(tail -n 1 build/release/playthrough.dump)
echo "Playthrough done: back in the main menu with saved progress $(grep -o '"prefs":{[^}]*}' <<<"$last")."
echo "Final state: build/release/playthrough.dump (one JSON line per dump)."
