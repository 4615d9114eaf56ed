#!/usr/bin/env bash
# Plays every shipped level's solution headless and keeps each run's final dump, so two builds can be
# compared level by level (a change that must not alter play leaves every file the same).
# Usage: scripts/solution_dumps.sh BARRAGE OUT_DIR [ASSETS_DIR]
#        scripts/solution_dumps.sh --compare DIR_A DIR_B
set -euo pipefail

if [ "${1:-}" = --compare ]; then
  [ $# -eq 3 ] || { echo "usage: $0 --compare DIR_A DIR_B" >&2; exit 2; }
  differ=0 same=0
  for a in "$2"/*.dump; do
    name=$(basename "$a")
    if [ ! -f "$3/$name" ]; then
      echo "$name: missing from $3"; differ=$((differ + 1))
    elif cmp -s "$a" "$3/$name"; then
      same=$((same + 1))
    else
      echo "$name: dumps differ"; differ=$((differ + 1))
    fi
  done
  echo "$same identical, $differ different"
  [ "$differ" -eq 0 ]
  exit
fi

[ $# -ge 2 ] || { echo "usage: $0 BARRAGE OUT_DIR [ASSETS_DIR]" >&2; exit 2; }
barrage=$1 out=$2
assets=${3:-$(dirname "$barrage")/assets}
[ -x "$barrage" ] || { echo "$0: $barrage is not an executable" >&2; exit 2; }
[ -d "$assets/scenes" ] || { echo "$0: no scenes in $assets" >&2; exit 2; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for solution in "$assets"/scenes/level*.solution; do
  name=$(basename "$solution" .solution)
  level=$((10#${name#level}))
  rm -f "$out/$name.dump"
  if ! "$barrage" --headless --assets "$assets" --scene "$level" --input "$solution" \
      --prefs "$work/$name.sqlite" --dump "$out/$name.dump" >"$work/$name.log" 2>&1; then
    echo "$name: the run failed:"; sed 's/^/  /' "$work/$name.log" | head -5
    failed=$((failed + 1))
  fi
done
echo "$(ls "$out"/*.dump 2>/dev/null | wc -l) dumps in $out, $failed runs failed"
[ "$failed" -eq 0 ]
