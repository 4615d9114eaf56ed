#!/usr/bin/env bash
# Kills a saving run of the game N times at random moments and checks that nothing acknowledged is
# lost: "LevelPassed" after each kill is at least what a reader beside the game saw committed just
# before it, every best time and medal seen then is still there and no worse, each level up to
# "LevelPassed" has its best time and medal (a win writes them with the level, as one), and the store
# passes its integrity check.
# Usage: bench/kill_soak.sh N [BUILD_DIR]     (default build: build/release, else build/debug)
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:?usage: bench/kill_soak.sh N [BUILD_DIR]}"
build="${2:-}"
if [ -z "$build" ]; then
  build=build/release
  [ -x "$build/barrage" ] || build=build/debug
fi
bin="$build/barrage"
[ -x "$bin" ] || { echo "kill_soak: no game at $bin (build it first)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "kill_soak: sqlite3 is missing (scripts/setup.sh installs it)" >&2; exit 2; }

tmp="$(mktemp -d "${TMPDIR:-/tmp}/barrage-kill-soak-XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
levels=60
mkdir -p "$tmp/assets/scenes"
cp "$build/assets/scenes/menu.json" "$tmp/assets/scenes/menu.json"
cp tests/fixtures/flow/win_level.json "$tmp/assets/scenes/level.json"
list='{"format": 1, "scenes": ["menu.json"'
for ((i = 0; i < levels; i++)); do list+=', "level.json"'; done
echo "$list]}" > "$tmp/assets/scenes/scenes.json"
# Each level is won within its first second and left through Next: the run saves again and again.
for ((k = 1; k <= levels; k++)); do echo "at $((k * 20)) click Canvas/WinPanel/Next"; done > "$tmp/chain.script"

# What the store holds as committed, read without writing; empty while it cannot be read.
peek() {
  [ -e "$1" ] || { echo 0; return; }
  # A store whose creation was cut short has no table yet: it holds nothing, as the game reads it.
  local tables
  tables="$(sqlite3 -readonly -cmd ".timeout 50" "$1" "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'" \
    2>/dev/null || true)"
  [ "$tables" = 0 ] && { echo 0; return; }
  sqlite3 -readonly -cmd ".timeout 50" "$1" "SELECT coalesce(max(value), 0) FROM prefs WHERE key = 'LevelPassed'" \
    2>/dev/null || true
}

# Every row as "key value", sorted; empty while the store cannot be read or holds nothing.
rows() {
  [ -e "$1" ] || return 0
  sqlite3 -readonly -cmd ".timeout 50" -separator ' ' "$1" "SELECT key, value FROM prefs ORDER BY key" \
    2>/dev/null || true
}

# What went missing or got worse from the rows in $1 to those in $2, and the levels up to
# "LevelPassed" without their time or medal in $2; one line each.
compare_rows() {
  awk -v before="$1" -v after="$2" '
    BEGIN {
      n = split(after, lines, "\n")
      for (i = 1; i <= n; i++) if (split(lines[i], f, " ") == 2) now[f[1]] = f[2]
      n = split(before, lines, "\n")
      for (i = 1; i <= n; i++) {
        if (split(lines[i], f, " ") != 2) continue
        k = f[1]; v = f[2] + 0
        if (!(k in now)) { print k " was " v ", gone after the kill"; continue }
        w = now[k] + 0
        if (k ~ /^BestTime\./ ? w > v : w < v) print k " was " v ", " w " after the kill"
      }
      top = now["LevelPassed"] + 0
      for (l = 1; l <= top; l++)
        if (!(("BestTime." l) in now) || !(("NoHitMedal." l) in now)) print "level " l " is passed without its time or medal"
    }'
}

store=0 best=0 killed=0 lost=0 broken=0 saves=0
prefs="$tmp/prefs$store.sqlite"
start=$SECONDS
for ((n = 1; n <= kills; n++)); do
  if ((best >= levels - 10)); then  # near the end of the chain: go on with a new store
    store=$((store + 1)) best=0
    prefs="$tmp/prefs$store.sqlite"
  fi
  scene=$((best > 0 ? best : 1))
  "$bin" --headless --assets "$tmp/assets" --prefs "$prefs" --scene "$scene" --input "$tmp/chain.script" \
    --frames 100000 >"$tmp/run.out" 2>&1 &
  pid=$!
  # A random moment: at once, while the run starts, or in the middle of its wins.
  sleep "0.$(printf '%03d' $((RANDOM % 400)))"
  seen="$(peek "$prefs")"
  seen_rows="$(rows "$prefs")"
  if kill -KILL "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
  wait "$pid" 2>/dev/null || true
  after="$(peek "$prefs")"
  missing="$(compare_rows "$seen_rows" "$(rows "$prefs")")"
  if [ -n "$missing" ]; then
    lost=$((lost + 1))
    echo "kill $n: $missing" >&2
  fi
  check="ok"
  [ -e "$prefs" ] && check="$(sqlite3 -readonly "$prefs" "PRAGMA integrity_check" 2>&1 || true)"
  if [ "$check" != "ok" ]; then
    broken=$((broken + 1))
    echo "kill $n: the store fails its check: $check" >&2
  fi
  if [ -n "$seen" ] && { [ -z "$after" ] || ((after < seen)); }; then
    lost=$((lost + 1))
    echo "kill $n: LevelPassed was $seen before the kill, ${after:-unreadable} after it" >&2
  fi
  [ -n "$after" ] && ((after > best)) && saves=$((saves + after - best)) && best=$after
done
echo "kill soak: $kills runs, $killed killed while running, $saves wins saved, $lost losses, $broken damaged stores, $((SECONDS - start)) s"
((lost == 0 && broken == 0))
