#!/usr/bin/env bash
# One scene in a window of one size: its last frame as PNG and the UI rectangles of its dump
# checked by check_ui_rects.py (controls inside the window and at least 48 dp, nothing overlapping).
# Usage: ui_rects_test.sh BARRAGE ASSETS SCENE WIDTHxHEIGHT [SCREENSHOT_FOLDER]
set -euo pipefail
barrage="$1" assets="$2" scene="$3" size="$4" shots="${5:-}"
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no display: run the suite under xvfb-run"; exit 77; }
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shot="$work/shot.png"
[ -n "$shots" ] && mkdir -p "$shots" && shot="$shots/scene$scene-$size.png"
"$barrage" --no-interactive --assets "$assets" --prefs "$work/prefs.sqlite" --scene "$scene" --frames 20 --fixed-dt 0.016 \
  --window-size "$size" --screenshot "$shot" --dump "$work/dump.jsonl" 2>"$work/stderr.txt" ||
  { echo "FAIL: barrage exited with $?: $(cat "$work/stderr.txt")"; exit 1; }
[ -s "$shot" ] || { echo "FAIL: no screenshot"; exit 1; }
python3 "$here/check_ui_rects.py" "$work/dump.jsonl" "${size%x*}" "${size#*x}"
echo "PASS: scene $scene at $size${shots:+ (screenshot $shot)}"
