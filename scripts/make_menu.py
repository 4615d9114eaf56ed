#!/usr/bin/env python3
"""Regenerates assets/scenes/menu.json, the main menu scene, so the grid of level buttons (one for
each level the scene list holds) and the ControlMenu fields wired to all 74 stay consistent. The
result is committed; run this only to change it.
"""
import json
import os

# Field names of ControlMenu for levels 2..75; some are spelled "Butten" and must stay so.
BUTTEN = {9, 17, 18, 26, 27, 29, 30, 38, 39, 48, 49, 54, 55, 63, 64, 73, 74}
FIRST_LEVEL, LAST_LEVEL = 2, 75

# Reference screen 1280 x 720. Three grids stretch across the screen, one below the other, and
# reflow their columns to its width: the title's and the main buttons' are as tall as their rows,
# and the level grid takes the rest of the screen and scrolls when its rows do not fit.
MARGIN = 24
# A level button has three lines: its name, its best time (a star for the no-hit medal) and its par;
# "Level 1" among the main buttons shows them as well, so those are as tall. The cells stay small
# enough for every shipped level's button to show at once on the reference screen.
TITLE_CELL, MAIN_CELL, MAIN_GAP = [480, 64], [170, 64], [16, 10]
LEVEL_CELL, LEVEL_GAP = [128, 60], [12, 8]
BUTTON_FONT, LEVEL_FONT = 22, 16
CLEAR = [0, 0, 0, 0]


def field_name(level):
    return "level%02d%s" % (level, "Butten" if level in BUTTEN else "Button")


def cell(kind, font, **extra):
    """A grid's child: the grid places and sizes it."""
    d = {"type": kind, "fontSize": font}
    if kind == "button":
        d["sound"] = "click"
    d.update(extra)
    return d


def call(target, operation, arg=None):
    b = {"target": target, "call": operation}
    if arg is not None:
        b["arg"] = arg
    return b


def shipped_levels(scenes_dir):
    """Build indexes of the levels the scene list holds: levelNN.json at position NN (the scene after
    the last level ends the game and is not one)."""
    with open(os.path.join(scenes_dir, "scenes.json"), encoding="utf-8") as f:
        scenes = json.load(f)["scenes"]
    return {i for i, name in enumerate(scenes) if name == "level%02d.json" % i}


def main_buttons(par):
    specs = [
        ("Play", {"id": "play", "behaviours": [{"type": "Play"}]},
         {"onClick": call("@play", "Play.PlayGame")}, True),
        ("Continue", {"id": "continue", "behaviours": [{"type": "Continue"}]},
         {"onClick": call("@continue", "Continue.ContGame")}, False),
        ("Level 1", {"behaviours": [{"type": "LevelMark", "level": 1, "par": par.get(1, 0)}]},
         {"onClick": call("@menu", "ControlMenu.levelToLoad", 1)}, True),
        # Asks first: the confirmation's Reset button runs the reset.
        ("Reset progress", {}, {"opens": "@confirm"}, True),
        ("Quit", {}, {"onClick": call("@menu", "ControlMenu.OnApplicationQuit")}, True),
        # The global pause, as the pause panel's Mute works it: the menu's own loop says it is on.
        ("Mute", {}, {"onClick": {"call": "ar.mute"}, "mutedText": "Unmute"}, True),
    ]
    out = []
    for name, extra, action, on in specs:
        o = {"name": name}
        o.update(extra)
        font = LEVEL_FONT if name == "Level 1" else BUTTON_FONT
        o["ui"] = cell("button", font, text=name, interactable=on, **action)
        out.append(o)
    return out


def level_button(level, shipped, par=0):
    ui_def = cell("button", LEVEL_FONT, text="Level %d" % level, interactable=False,
                  onClick=call("@menu", "ControlMenu.levelToLoad", level))
    o = {"name": "Level %02d" % level, "id": "level%02d" % level, "ui": ui_def}
    if shipped:
        o["behaviours"] = [{"type": "LevelMark", "level": level, "par": par}]
    return o


def confirm_panel():
    """Shown by "Reset progress"; Cancel (also Escape) and Reset both close it, Reset after the reset."""
    return {
        "name": "Confirm reset", "id": "confirm", "active": False,
        "ui": {"type": "panel", "anchor": [0.5, 0.5], "size": [600, 300], "color": [0.08, 0.09, 0.14, 0.96]},
        "children": [
            {"name": "Question", "ui": {"type": "label", "anchor": [0.5, 0.5], "offset": [0, -70],
                                        "size": [520, 70], "fontSize": 34, "text": "Reset all progress?"}},
            {"name": "Cancel", "ui": {"type": "button", "anchor": [0.5, 0.5], "offset": [-135, 60],
                                      "size": [230, 80], "fontSize": 28, "text": "Cancel", "sound": "click",
                                      "keys": ["Escape"], "closes": "@confirm"}},
            {"name": "Reset", "ui": {"type": "button", "anchor": [0.5, 0.5], "offset": [135, 60],
                                     "size": [230, 80], "fontSize": 28, "text": "Reset", "sound": "click",
                                     "onClick": call("@menu", "ControlMenu.resetPlayerPrefs"),
                                     "closes": "@confirm"}},
        ],
    }


def scene(shipped, par=None):
    par = par or {}
    menu = {"type": "ControlMenu", "ContinueButton": "@continue"}
    for level in range(FIRST_LEVEL, LAST_LEVEL + 1):
        menu[field_name(level)] = "@level%02d" % level
    listed = [l for l in range(FIRST_LEVEL, LAST_LEVEL + 1) if l in shipped]
    unlisted = [l for l in range(FIRST_LEVEL, LAST_LEVEL + 1) if l not in shipped]
    header = {"name": "Header", "id": "header",
              "ui": {"type": "panel", "anchor": [0, 0], "offset": [MARGIN, 12], "anchorMax": [1, 1],
                     "offsetMax": [-MARGIN, 0], "color": CLEAR, "grid": {"cell": TITLE_CELL, "fit": True}},
              "children": [{"name": "Title", "ui": cell("label", 52, text="Barrage")}]}
    main = {"name": "Main", "id": "main",
            "ui": {"type": "panel", "anchor": [0, 0], "offset": [MARGIN, 8], "anchorMax": [1, 1],
                   "offsetMax": [-MARGIN, 0], "below": "@header", "color": CLEAR,
                   "grid": {"cell": MAIN_CELL, "gap": MAIN_GAP, "fit": True}},
            "children": main_buttons(par)}
    levels = {"name": "Levels",
              "ui": {"type": "panel", "anchor": [0, 0], "offset": [MARGIN, 14], "anchorMax": [1, 1],
                     "offsetMax": [-MARGIN, -14], "below": "@main", "color": [0.05, 0.07, 0.12, 0.35],
                     "grid": {"cell": LEVEL_CELL, "gap": LEVEL_GAP}},
              "children": [level_button(l, True, par.get(l, 0)) for l in listed]}
    # The menu's class has a field for every level up to 75; those the scene list does not hold
    # keep their buttons here, wired but never shown.
    not_shipped = {"name": "Levels not shipped", "active": False,
                   "children": [level_button(l, False) for l in unlisted]}
    canvas = {
        "name": "Canvas", "id": "menu", "behaviours": [menu],
        "children": [header, main, levels, not_shipped, confirm_panel()],
    }
    return {
        "format": 1,
        "name": "main menu",
        "objects": [
            {"name": "Main Camera", "position": [0, 3, -12], "rotation": [5, 0, 0], "camera": {}},
            {"name": "Ground", "position": [0, -1, 0], "scale": [24, 0.5, 12], "shape": "box",
             "color": [0.35, 0.55, 0.3]},
            {"name": "Ball", "position": [1.8, -0.4, -5.6], "scale": [0.8, 0.8, 0.8], "shape": "sphere",
             "color": [1, 0.9215686, 0.01568628]},
            {"name": "Crate", "position": [3.6, -0.5, -5.4], "rotation": [0, 30, 0], "scale": [0.6, 0.6, 0.6],
             "shape": "box", "color": [1, 0, 0]},
            canvas,
            # The menu's own loop, quieter than a level's music.
            {"name": "Music", "audio": {"clip": "menu", "volume": 0.45, "loop": True}},
        ],
    }


def write(value, indent, out):
    """JSON with one line per leaf object, so diffs of the grid stay readable."""
    pad = "  " * indent
    nested = isinstance(value, dict) and any(isinstance(v, list) and v and isinstance(v[0], dict)
                                             for v in value.values())
    if isinstance(value, dict) and (nested or len(value) > 10):
        out.append("{\n")
        items = list(value.items())
        for n, (k, v) in enumerate(items):
            out.append(pad + "  " + json.dumps(k) + ": ")
            write(v, indent + 1, out)
            out.append(",\n" if n + 1 < len(items) else "\n")
        out.append(pad + "}")
    elif isinstance(value, list) and value and isinstance(value[0], dict):
        out.append("[\n")
        for n, v in enumerate(value):
            out.append(pad + "  ")
            write(v, indent + 1, out)
            out.append(",\n" if n + 1 < len(value) else "\n")
        out.append(pad + "]")
    else:
        out.append(json.dumps(value, ensure_ascii=False))


def main(scenes_dir=None, par=None):
    """Writes menu.json beside the scene list in `scenes_dir` (default: assets/scenes); `par` maps a
    level to its par in milliseconds."""
    scenes_dir = scenes_dir or os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "assets",
                                            "scenes")
    out = []
    write(scene(shipped_levels(scenes_dir), par), 0, out)
    with open(os.path.join(scenes_dir, "menu.json"), "w", encoding="utf-8") as f:
        f.write("".join(out) + "\n")


if __name__ == "__main__":
    main()
