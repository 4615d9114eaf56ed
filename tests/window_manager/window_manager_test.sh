#!/usr/bin/env bash
# The game in a window under a real window manager, driven by real X events: minimise and restore,
# resize to 1x1 and back, focus lost with an arrow key held and released elsewhere. Each step waits
# for what it can see (the window's state, the next dump line), never for a guessed time.
# A game standing still behind another window draws itself again where that window uncovers it.
# Usage: window_manager_test.sh BARRAGE ASSETS menu|level|focus|expose
# Runs on an X display of its own with openbox, so the manager never touches other window tests.
set -euo pipefail
barrage="$1" assets="$2" case="$3"
for tool in Xvfb openbox xdotool xwininfo xmessage python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (scripts/setup.sh installs it)"; exit 77; }
done

work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/log.txt" ] && sed 's/^/  log: /' "$work/log.txt" | tail -40; exit 1; }

# Waits until `$@` succeeds; polling, with an overall bound far above any normal run so a hang
# fails instead of blocking the suite.
waitFor() {
  local what="$1"; shift
  for _ in $(seq 1 3000); do
    "$@" && return 0
    [ -n "${game:-}" ] && ! kill -0 "$game" 2>/dev/null && fail "the game ended while waiting for $what: $(tail -5 "$work/stderr.txt")"
    sleep 0.02
  done
  fail "timed out waiting for $what"
}

# A display of its own: Xvfb picks a free number and tells it on a pipe, so parallel runs never race.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.txt" 2>&1 &
pids+=($!)
read -r -t 60 display <&3 || fail "Xvfb did not start: $(cat "$work/xvfb.txt")"
export DISPLAY=":$display"
unset SDL_VIDEODRIVER
# A window manager that gives up while the display is busy is started again, and its own words are
# shown if it never comes up.
wmUp() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
  if ! kill -0 "$wm" 2>/dev/null; then
    echo "openbox ended; started again" >>"$work/openbox.txt"
    openbox --sm-disable >>"$work/openbox.txt" 2>&1 &
    wm=$!
    pids+=($wm)
  fi
  return 1
}
openbox --sm-disable >"$work/openbox.txt" 2>&1 &
wm=$!
pids+=($wm)
for _ in $(seq 1 3000); do wmUp && break; sleep 0.02; done
wmUp || fail "timed out waiting for the window manager: $(tail -5 "$work/openbox.txt")"

scene=1
[ "$case" = menu ] && scene=0
# A dump every 10 frames for a long time; the test ends the game itself once it has seen enough.
{
  for f in $(seq 10 10 200000); do echo "at $f dump"; done
} >"$work/script.txt"
# Not interactive: the game must run on while minimised or unfocused, so each step can be seen;
# except where the point is a game that stands still in the background.
interactive=--no-interactive
[ "$case" = expose ] && interactive=""
"$barrage" $interactive --assets "$assets" --prefs "$work/prefs.sqlite" --scene "$scene" \
  --input "$work/script.txt" --dump "$work/dump.jsonl" --log-file "$work/log.txt" >"$work/stdout.txt" 2>"$work/stderr.txt" &
game=$!
pids+=($game)

dumps() { [ -f "$work/dump.jsonl" ] && wc -l <"$work/dump.jsonl" || echo 0; }
alive() { kill -0 "$game" 2>/dev/null || fail "the game ended: $(tail -5 "$work/stderr.txt")"; }
# Waits for two more dump lines than now: the game has run whole frames since.
runsOn() {
  local n; n=$(dumps)
  waitFor "the game to run on ($1)" sh -c "[ \$(cat '$work/dump.jsonl' 2>/dev/null | wc -l) -ge $((n + 2)) ] 2>/dev/null"
  alive
}
# xdotool's own --sync waits can hang on a busy display; each call is bounded and the waits are ours.
xdo() { timeout 20 xdotool "$@" 2>/dev/null || true; }
# Does `action` until `check` holds: a request the window manager missed (busy, or not ready for
# that window yet) is made again, as a player would click again.
act() {
  local what="$1" action="$2" check="$3" i
  for i in $(seq 1 3000); do
    if [ $((i % 25)) -eq 1 ]; then eval "$action"; fi
    eval "$check" && return 0
    kill -0 "$game" 2>/dev/null || fail "the game ended while waiting for $what: $(tail -5 "$work/stderr.txt")"
    sleep 0.02
  done
  fail "timed out waiting for $what"
}
active() { [ "$(timeout 20 xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
mapState() { xwininfo -id "$win" 2>/dev/null | grep -q "Map State: $1"; }
geometry() { xwininfo -id "$win" 2>/dev/null | grep -q -- "-geometry $1[+-]"; }

waitFor "the game's window" sh -c "timeout 20 xdotool search --onlyvisible --pid $game >'$work/win.txt' 2>/dev/null"
win=$(head -1 "$work/win.txt")
runsOn "start"

case "$case" in
  menu|level)
    act "the window to be minimised" 'xdo windowminimize "$win"' 'mapState IsUnMapped'
    runsOn "minimised"
    act "the window to come back" 'xdo windowactivate "$win"' 'mapState IsViewable'
    runsOn "restored"
    act "the window at 1x1" 'xdo windowsize "$win" 1 1' 'geometry 1x1'
    runsOn "at 1x1"
    act "the window at 1280x720" 'xdo windowsize "$win" 1280 720' 'geometry 1280x720'
    runsOn "back at 1280x720"
    ;;
  focus)
    act "the game's focus" 'xdo windowactivate "$win"' 'active "$win"'
    runsOn "focused"
    xdo keydown Right
    runsOn "walking"
    xmessage -title elsewhere "elsewhere" >/dev/null 2>&1 &
    pids+=($!)
    waitFor "the other window" sh -c "timeout 20 xdotool search --onlyvisible --name elsewhere >'$work/other.txt' 2>/dev/null"
    other=$(head -1 "$work/other.txt")
    act "the other window's focus" 'xdo windowactivate "$other"' 'active "$other"'
    runsOn "in the background"
    xdo keyup Right
    act "the game's focus again" 'xdo windowactivate "$win"' 'active "$win"'
    runsOn "back"
    # Two dumps a few frames apart after return: the player stands where it stood.
    n=$(dumps)
    runsOn "standing"
    python3 - "$work/dump.jsonl" "$n" <<'PY' || fail "the player walked on after the key was let go elsewhere"
import json, sys
# Only whole lines: the game may be writing the next one.
lines = open(sys.argv[1]).read().split("\n")[:-1]
n = int(sys.argv[2])
def player(line):
    for o in json.loads(line).get("objects", []):
        if o.get("path") == "Player":
            return o["position"]
    sys.exit("no Player in the dump")
start, a, b = player(lines[0]), player(lines[n - 1]), player(lines[-1])
print("player x: start", start[0], "after return", a[0], "->", b[0])
if abs(start[0] - a[0]) < 1e-3:
    sys.exit("the held key never moved the player")
sys.exit(0 if abs(a[0] - b[0]) < 1e-3 else 1)
PY
    ;;
  expose)
    act "the game's focus" 'xdo windowactivate "$win"' 'active "$win"'
    runsOn "focused"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    # What the screen shows of the game's middle, read from the X server itself (libX11 through
    # ctypes), as a person would see it: "snap" keeps it, "drawn" waits until it is neither black
    # nor what was kept.
    cat >"$work/screen.py" <<'PY'
import ctypes, sys, time
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
mode, x, y, kept = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
def samples():
    image = x11.XGetImage(display, root, x - 100, y - 75, 200, 150, 0xFFFFFF, 2)  # ZPixmap
    return [x11.XGetPixel(image, i, j) for i in range(0, 200, 10) for j in range(0, 150, 10)]
if mode == "snap":
    open(kept, "w").write(" ".join(map(str, samples())))
    sys.exit(0)
before = [int(v) for v in open(kept).read().split()]
for _ in range(250):  # up to 5 s for the expose to be answered
    drawn = sum(1 for a, b in zip(samples(), before) if a != b and a != 0)
    if drawn >= 0.9 * len(before):
        print("uncovered area drawn again:", drawn, "of", len(before), "samples")
        sys.exit(0)
    time.sleep(0.02)
print("uncovered area: only", drawn, "of", len(before), "samples drawn again")
sys.exit(1)
PY
    # A window over the middle of the game takes the focus: the game stands still from then on.
    xmessage -geometry "400x300+$((X + 400))+$((Y + 200))" -title cover "cover" >/dev/null 2>&1 &
    cover=$!
    pids+=($cover)
    waitFor "the covering window" sh -c "timeout 20 xdotool search --onlyvisible --name cover >'$work/other.txt' 2>/dev/null"
    other=$(head -1 "$work/other.txt")
    act "the covering window's focus" 'xdo windowactivate "$other"' 'active "$other"'
    sleep 0.3  # the covering window paints itself
    python3 "$work/screen.py" snap "$((X + 600))" "$((Y + 350))" "$work/cover.txt"
    # Moved aside, it keeps the focus: only the game's answer to the expose can paint what it uncovers.
    act "the covering window moved aside" 'xdo windowmove "$other" $((X + 1000)) $((Y + 600))' \
      '[ "$(xdotool getwindowgeometry --shell "$other" | sed -n "s/^X=//p")" -ge $((X + 900)) ]'
    active "$other" || fail "the covering window lost the focus"
    python3 "$work/screen.py" drawn "$((X + 600))" "$((Y + 350))" "$work/cover.txt" ||
      fail "the uncovered part of the game was not drawn again"
    # Standing still all the while: no dump line comes in half a second (three would at its pace).
    n=$(dumps)
    sleep 0.5
    [ "$(dumps)" -eq "$n" ] || fail "the game ran on in the background"
    ;;
  *) fail "unknown case $case" ;;
esac

kill -TERM "$game"
set +e
wait "$game"
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "the game exited with $rc: $(tail -5 "$work/stderr.txt")"
if grep -E '\[(error|critical)\]|Assertion' "$work/log.txt" "$work/stderr.txt"; then fail "errors were logged"; fi
echo "PASS: $case"
