#!/usr/bin/env bash
# Headless frame time of the web build under node against the native build: the same run in both,
# one run each: a level (by default 61) for FRAMES frames (default 6000) with no input, its cannons,
# bodies and scheduled work all going on. A one-frame run of the same level is taken off the wall
# time, so the figure is the frames alone, without start-up.
#
#   bench/web_frame_time.sh [LEVEL] [FRAMES] [NATIVE_BARRAGE] [NODE_BARRAGE_JS]
#   (defaults: 61, 6000, build/release/barrage, build/web/node/barrage.js; scripts/web.sh builds
#   the last)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
level=${1:-61}
frames=${2:-6000}
native=${3:-$root/build/release/barrage}
node_js=${4:-$root/build/web/node/barrage.js}
[ -x "$native" ] || { echo "web_frame_time.sh: no native game at $native (build the release preset)" >&2; exit 2; }
[ -f "$node_js" ] || { echo "web_frame_time.sh: no node game at $node_js (run scripts/web.sh)" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Wall time of one run in microseconds.
run() {
  local start end
  start=$EPOCHREALTIME
  "$@" --headless --assets "$root/assets" --scene "$level" --prefs "$scratch/prefs.sqlite" \
    --dump "$scratch/dump" >"$scratch/out" 2>&1 || { echo "web_frame_time.sh: '$*' failed:" >&2; cat "$scratch/out" >&2; exit 1; }
  end=$EPOCHREALTIME
  rm -f "$scratch/prefs.sqlite"
  echo $(( (${end/./} - ${start/./}) ))
}

declare -A per_frame
for side in native node; do
  cmd=("$native")
  [ "$side" = node ] && cmd=(node "$node_js")
  startup=$(run "${cmd[@]}" --frames 1)
  full=$(run "${cmd[@]}" --frames "$frames")
  per_frame[$side]=$(awk -v f="$full" -v s="$startup" -v n="$frames" 'BEGIN { printf "%.1f", (f - s) / (n - 1) }')
  printf '%-6s %5d frames  %8.1f ms run  %7.1f ms start-up  %7s us a frame\n' "$side" "$frames" \
    "$(awk -v v="$full" 'BEGIN { print v / 1000 }')" "$(awk -v v="$startup" 'BEGIN { print v / 1000 }')" "${per_frame[$side]}"
done
awk -v a="${per_frame[node]}" -v b="${per_frame[native]}" 'BEGIN { printf "node / native frame time: %.2f\n", a / b }'
