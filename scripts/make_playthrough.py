#!/usr/bin/env python3
"""Regenerates assets/scenes/playthrough.solution from the level solutions: from the main menu, Play,
win level 1, Next, win level 2, back to the main menu, quit. Frame numbers in a script count from the
start of the run, so each level's solution is shifted to the frame its scene starts in.

Also assets/scenes/keyboard.solution, the same road by keys alone (no pointer line): Enter on the
focused Play, level 1's solution with each on-screen control worked by its key, Enter on the focused
Next, then in level 2 Escape, Down to Main menu and Enter. The results are committed; run this again
whenever a level solution changes.
"""
import os
import re

SCENES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "scenes")
LINE = re.compile(r"^at\s+(\d+)\s+(.*)$")

# Give the main menu a few frames to start before the first click.
PLAY_FRAME = 10
MENU_FRAMES = 10


def read_solution(name):
    """The actions of a level solution, (frame, action), without its dumps; and its last frame, where
    the level has been won and the win panel waits for a click."""
    actions, last = [], 0
    with open(os.path.join(SCENES, name), encoding="utf-8") as f:
        for raw in f:
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            m = LINE.match(line)
            if not m:
                raise SystemExit("%s: not an action line: %s" % (name, line))
            frame, action = int(m.group(1)), m.group(2)
            last = max(last, frame)
            if action not in ("dump", "quit"):
                actions.append((frame, action))
    return actions, last


# The keys of the on-screen controls the solutions work (the buttons' "keys" in the level scenes).
CONTROL_KEYS = {"Canvas/Controls/Left": "Left", "Canvas/Controls/Right": "Right", "Canvas/Controls/Jump": "Up"}


def by_keys(name, action):
    """A solution's control action as key lines: down holds the key, up lets it go, click taps it."""
    verb, _, path = action.partition(" ")
    key = CONTROL_KEYS.get(path)
    lines = {"down": "hold", "up": "release", "click": "press"}
    if key is None or verb not in lines:
        raise SystemExit("%s: no key works \"%s\"" % (name, action))
    return "%s %s" % (lines[verb], key)


def keyboard():
    out = ["# Generated from level 1's solution by scripts/make_playthrough.py; edit that, not this.",
           "# Keys only: the focus starts on Play, and Enter presses it.",
           "at %d press Enter" % PLAY_FRAME]
    start = PLAY_FRAME + 1
    actions, last = read_solution("level01.solution")
    out.append("# level01.solution from frame %d, each control by its key" % start)
    out += ["at %d %s" % (start + frame, by_keys("level01.solution", action)) for frame, action in actions]
    out.append("# Won: the win panel takes the focus, on Next.")
    out.append("at %d dump" % (start + last - 1))
    out.append("at %d press Enter" % (start + last))
    start += last + 1
    out.append("# Level 2: Escape pauses, the focus starts on Resume; Down goes to Main menu.")
    out.append("at %d dump" % (start + 5))
    out.append("at %d press Escape" % (start + 10))
    out.append("at %d press Down" % (start + 12))
    out.append("at %d dump" % (start + 13))
    out.append("at %d press Enter" % (start + 14))
    out.append("# The main menu again, level 2 unlocked.")
    out.append("at %d dump" % (start + 14 + MENU_FRAMES))
    out.append("at %d quit" % (start + 14 + MENU_FRAMES))
    with open(os.path.join(SCENES, "keyboard.solution"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    out = ["# Generated from the level solutions by scripts/make_playthrough.py; edit those, not this.",
           "# Main menu: Play starts level 1.",
           "at %d click Canvas/Main/Play" % PLAY_FRAME]
    # A load asked for in frame F replaces the scene at the end of F; the new scene's first frame is F + 1.
    start = PLAY_FRAME + 1
    for name, leave, why in (("level01.solution", "Canvas/WinPanel/Next", "Next starts level 2."),
                             ("level02.solution", "Canvas/WinPanel/Main menu", "back to the main menu.")):
        actions, last = read_solution(name)
        out.append("# %s from frame %d, then %s" % (name, start, why))
        out += ["at %d %s" % (start + frame, action) for frame, action in actions]
        out.append("at %d click %s" % (start + last, leave))
        start += last + 1
    out.append("# The main menu again, with levels 2 and 3 and Continue unlocked.")
    out.append("at %d dump" % (start + MENU_FRAMES))
    out.append("at %d quit" % (start + MENU_FRAMES))
    with open(os.path.join(SCENES, "playthrough.solution"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
    keyboard()
