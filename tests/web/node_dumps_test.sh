#!/usr/bin/env bash
# Every shipped level's solution, played headless by the native game and by the WebAssembly game
# under node: the dumps must be byte-identical. Stops at the first level whose dumps differ and
# names it, with the first line that differs.
# Usage: tests/web/node_dumps_test.sh NATIVE_BARRAGE NODE_BARRAGE_JS ASSETS_DIR [JOBS]
set -euo pipefail
native="$1" node_js="$2" assets="$3" jobs="${4:-2}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One level, both sides; prints "name: ..." and fails when they differ.
play() {
  local solution="$1" name level side
  name=$(basename "$solution" .solution)
  level=$((10#${name#level}))
  for side in native node; do
    local cmd=("$native")
    [ "$side" = node ] && cmd=(node "$node_js")
    if ! "${cmd[@]}" --headless --assets "$assets" --scene "$level" --input "$solution" \
           --prefs "$work/$name-$side.sqlite" --dump "$work/$name-$side.dump" \
           --log-file "$work/$name-$side.log" >"$work/$name-$side.out" 2>&1; then
      echo "$name: the $side run failed: $(tail -1 "$work/$name-$side.out")"
      return 1
    fi
  done
  if ! cmp -s "$work/$name-native.dump" "$work/$name-node.dump"; then
    local line
    line=$(diff <(tr ',' '\n' <"$work/$name-native.dump") <(tr ',' '\n' <"$work/$name-node.dump") | head -3 | tr '\n' ' ')
    echo "$name: dumps differ between native and node: $line"
    return 1
  fi
  echo "$name: identical ($(wc -l <"$work/$name-node.dump") dump lines)"
}
export -f play
export native node_js assets work

# Levels in order; xargs stops handing out levels after the first failure (exit 255).
status=0
ls "$assets"/scenes/level*.solution | sort |
  xargs -P "$jobs" -I{} bash -c 'play "$1" || exit 255' _ {} >"$work/results" 2>&1 || status=$?
grep "^level" "$work/results" | sort
passed=$(grep -c ": identical" "$work/results" || true)
failed=$(grep -v ": identical" "$work/results" | grep -c "^level" || true)
echo "node dumps: $passed levels identical, $failed differ"
if [ "$status" -ne 0 ] || [ "$failed" -ne 0 ]; then
  grep -v ": identical" "$work/results" | grep "^level" | head -1 | sed 's/^/FIRST DIFFERENCE: /'
  exit 1
fi
