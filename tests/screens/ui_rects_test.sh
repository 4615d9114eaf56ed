#!/usr/bin/env bash
# One scene in a window of one size: its last frame as PNG and the UI rectangles of its dump
# checked by check_ui_rects.py (controls inside the window's safe area and at least 48 dp, nothing
# overlapping).
# Usage: ui_rects_test.sh BARRAGE ASSETS SCENE WIDTHxHEIGHT [SCREENSHOT_FOLDER [NAME]]
#          [--input SCRIPT --frames N] [--safe-insets LEFT,TOP,RIGHT,BOTTOM]
# NAME tells screenshots of one scene and size apart (a moment of a played script, insets).
set -euo pipefail
barrage="$1" assets="$2" scene="$3" size="$4"
shift 4
shots="" name=""
[ $# -gt 0 ] && [ "${1#--}" = "$1" ] && { shots="$1"; shift; }
[ $# -gt 0 ] && [ "${1#--}" = "$1" ] && { name="$1"; shift; }
frames=20 input=() insets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --input) input=(--input "$2"); shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    --safe-insets) insets=(--safe-insets "$2"); shift 2 ;;
    *) echo "FAIL: unknown argument $1"; exit 1 ;;
  esac
done
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no display: run the suite under xvfb-run"; exit 77; }
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shot="$work/shot.png"
[ -n "$shots" ] && mkdir -p "$shots" && shot="$shots/scene$scene-$size${name:+-$name}.png"
"$barrage" --no-interactive --assets "$assets" --prefs "$work/prefs.sqlite" --scene "$scene" --frames "$frames" \
  --fixed-dt 0.016 --window-size "$size" ${input[@]+"${input[@]}"} ${insets[@]+"${insets[@]}"} \
  --screenshot "$shot" --dump "$work/dump.jsonl" 2>"$work/stderr.txt" ||
  { echo "FAIL: barrage exited with $?: $(cat "$work/stderr.txt")"; exit 1; }
[ -s "$shot" ] || { echo "FAIL: no screenshot"; exit 1; }
python3 "$here/check_ui_rects.py" "$work/dump.jsonl" "${size%x*}" "${size#*x}" 1 "${insets[1]:-0,0,0,0}"
echo "PASS: scene $scene at $size${name:+ ($name)}${shots:+ (screenshot $shot)}"
