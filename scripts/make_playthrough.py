#!/usr/bin/env python3
"""Regenerates assets/scenes/playthrough.solution from the level solutions: from the main menu, Play,
win level 1, Next, win level 2, back to the main menu, quit. Frame numbers in a script count from the
start of the run, so each level's solution is shifted to the frame its scene starts in. The result is
committed; run this again whenever a level solution changes.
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
