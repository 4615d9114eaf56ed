#!/usr/bin/env bash
# The round trip of one level, from its source to a picture of it: regenerate every scene from
# levels/world*.txt, check them, solve level N from the sources, install the solution (only an
# unhurt win) made to stand a shaky hand, take its par from it, replay it as the tests do,
# regenerate the whole-game scripts, and draw the level.
# Usage: scripts/level_roundtrip.sh N [--preset debug|release] [--budget-frames F]
#   N        the level's build index (its number)
#   --preset the build to use and rebuild (default: release when built, else debug)
#   --budget-frames  the solver's budget (default: barrage solve's own)
# Writes assets/scenes/* (generated), assets/scenes/levelNN.solution, levels/par.json and
# build/levelNN.png.
# Exits 1 when a step fails, saying which; 2 on bad arguments.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '6,9p' "$0" | sed 's/^# \{0,1\}//'; }
level="" preset="" frames=()
while (($#)); do
    case "$1" in
        --preset) preset="${2:-}"; shift 2 || { usage >&2; exit 2; } ;;
        --budget-frames) frames=(--budget-frames "${2:-}"); shift 2 || { usage >&2; exit 2; } ;;
        -h|--help) usage; exit 0 ;;
        -*) echo "level_roundtrip.sh: unknown option $1" >&2; exit 2 ;;
        *) [[ -z "$level" ]] || { echo "level_roundtrip.sh: one level at a time" >&2; exit 2; }; level="$1"; shift ;;
    esac
done
[[ "$level" =~ ^[0-9]+$ ]] && ((10#$level >= 1)) || { echo "level_roundtrip.sh: give a level number (1 or more)" >&2; usage >&2; exit 2; }
level=$((10#$level))
if [[ -z "$preset" ]]; then
    preset=debug
    [[ -x build/release/barrage ]] && preset=release
fi
[[ "$preset" == debug || "$preset" == release ]] || { echo "level_roundtrip.sh: --preset is debug or release" >&2; exit 2; }
name="$(printf 'level%02d' "$level")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
step() { echo "== $*"; }
fail() { echo "level_roundtrip.sh: $*" >&2; exit 1; }

step "generate the scenes from levels/"
python3 scripts/make_levels.py || fail "the sources do not generate (see above)"
[[ -f "assets/scenes/$name.json" ]] || fail "no level $level in levels/world*.txt"

step "build ($preset)"
[[ -d "build/$preset" ]] || cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j4 >/dev/null || fail "the build failed: cmake --build --preset $preset"
bin="build/$preset/barrage"

step "check every scene"
"$bin" check assets || fail "barrage check refuses the scenes (see above)"

step "solve level $level"
"$bin" solve "$level" --assets assets "${frames[@]}" --out "$work/$name.solution" 2>"$work/solve.txt" || {
    cat "$work/solve.txt" >&2; fail "level $level is not solved: change it, or give a larger --budget-frames"; }
cat "$work/solve.txt"
grep -q "won unhurt" "$work/solve.txt" || fail "level $level is only won with a loss: a shipped solution wins unhurt"

step "install assets/scenes/$name.solution"
cp "$work/$name.solution" "assets/scenes/$name.solution"
# The solver's script is the shortest that wins; a person's hand is less exact.
mkdir -p "$work/hard"
"$bin" level-report "$level" --assets assets --harden "$work/hard" || fail "barrage level-report --harden failed"
[[ -f "$work/hard/$name.solution" ]] && cp "$work/hard/$name.solution" "assets/scenes/$name.solution"
python3 scripts/make_playthrough.py

step "take level $level's par from its solution"
# The scenes changed with the par: the game's copy of the assets follows them.
python3 scripts/make_par.py --bin "$bin" "$level" || fail "the par could not be taken from the solution (see above)"
cmake --build --preset "$preset" -j4 >/dev/null || fail "the build failed: cmake --build --preset $preset"

step "replay it"
"$bin" --headless --scene "$level" --assets assets --prefs "$work/prefs.sqlite" \
    --input "assets/scenes/$name.solution" --dump "$work/replay.dump" >/dev/null 2>"$work/replay.txt" ||
    { cat "$work/replay.txt" >&2; fail "the replay failed"; }
python3 - "$work/replay.dump" "$level" <<'PY' || fail "the replay does not win level $level"
import json, sys
lines = [l for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
last, level = json.loads(lines[-1]), int(sys.argv[2])
panel = next((o for o in last["objects"] if o.get("path") == "Canvas/WinPanel"), {})
# Build index 65 is the level whose win saves nothing.
passed = last["prefs"].get("LevelPassed", 0)
ok = panel.get("active") and last["timeScale"] == 0 and (level == 65 or passed == level)
print("won: the win panel shows, LevelPassed %s" % passed if ok else "not won: LevelPassed %s" % passed)
sys.exit(0 if ok else 1)
PY

step "draw it"
"$bin" preview "$level" --assets assets --out "build/$name.png" || fail "barrage preview failed"
echo "build/$name.png"
