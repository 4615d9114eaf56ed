#!/usr/bin/env python3
"""Regenerates assets/scenes/menu.json, the main menu scene, so the grid of 74 level buttons and the
ControlMenu fields wired to them stay consistent. The result is committed; run this only to change it.
"""
import json
import os

# Field names of ControlMenu for levels 2..75; some are spelled "Butten" and must stay so.
BUTTEN = {9, 17, 18, 26, 27, 29, 30, 38, 39, 48, 49, 54, 55, 63, 64, 73, 74}
FIRST_LEVEL, LAST_LEVEL = 2, 75

# Reference screen 1280 x 720; every element is anchored to the top centre.
TOP = [0.5, 0.0]
MAIN_ROW_Y, MAIN_WIDTH, MAIN_SPACING = 115, 200, 20
GRID_COLUMNS, CELL_W, CELL_H, GAP_X, GAP_Y = 10, 110, 56, 12, 8
GRID_TOP = 165
BUTTON_H = 56


def field_name(level):
    return "level%02d%s" % (level, "Butten" if level in BUTTEN else "Button")


def ui(kind, x, y, w, h, font, **extra):
    d = {"type": kind, "anchor": TOP, "offset": [x, y], "size": [w, h], "fontSize": font}
    if kind == "button":
        d["sound"] = "click"
    d.update(extra)
    return d


def call(target, operation, arg=None):
    b = {"target": target, "call": operation}
    if arg is not None:
        b["arg"] = arg
    return b


def main_buttons():
    specs = [
        ("Play", "Play", {"id": "play", "behaviours": [{"type": "Play"}]},
         call("@play", "Play.PlayGame"), True),
        ("Continue", "Continue", {"id": "continue", "behaviours": [{"type": "Continue"}]},
         call("@continue", "Continue.ContGame"), False),
        ("Level 1", "Level 1", {}, call("@menu", "ControlMenu.levelToLoad", 1), True),
        ("Reset progress", "Reset progress", {}, call("@menu", "ControlMenu.resetPlayerPrefs"), True),
        ("Quit", "Quit", {}, call("@menu", "ControlMenu.OnApplicationQuit"), True),
    ]
    count = len(specs)
    first_x = -(count - 1) * (MAIN_WIDTH + MAIN_SPACING) / 2
    out = []
    for i, (name, text, extra, binding, on) in enumerate(specs):
        o = {"name": name}
        o.update(extra)
        x = first_x + i * (MAIN_WIDTH + MAIN_SPACING)
        o["ui"] = ui("button", x, MAIN_ROW_Y, MAIN_WIDTH, BUTTON_H, 26,
                     text=text, interactable=on, onClick=binding)
        out.append(o)
    return out


def level_buttons():
    out = []
    first_x = -(GRID_COLUMNS - 1) * (CELL_W + GAP_X) / 2
    for i, level in enumerate(range(FIRST_LEVEL, LAST_LEVEL + 1)):
        col, row = i % GRID_COLUMNS, i // GRID_COLUMNS
        x = first_x + col * (CELL_W + GAP_X)
        y = GRID_TOP + CELL_H / 2 + row * (CELL_H + GAP_Y)
        out.append({"name": "Level %02d" % level, "id": "level%02d" % level,
                    "ui": ui("button", x, y, CELL_W, CELL_H, 22, text="Level %d" % level, interactable=False,
                             onClick=call("@menu", "ControlMenu.levelToLoad", level))})
    return out


def scene():
    menu = {"type": "ControlMenu", "ContinueButton": "@continue"}
    for level in range(FIRST_LEVEL, LAST_LEVEL + 1):
        menu[field_name(level)] = "@level%02d" % level
    canvas = {
        "name": "Canvas", "id": "menu", "behaviours": [menu],
        "children": [{"name": "Title", "ui": ui("label", 0, 45, 480, 70, 56, text="Barrage")}]
                    + main_buttons() + [{"name": "Levels", "children": level_buttons()}],
    }
    return {
        "format": 1,
        "name": "main menu",
        "objects": [
            {"name": "Main Camera", "position": [0, 3, -12], "rotation": [5, 0, 0], "camera": {}},
            {"name": "Ground", "position": [0, -1, 0], "scale": [24, 0.5, 12], "shape": "box",
             "color": [0.35, 0.55, 0.3]},
            # In the free corner under the grid.
            {"name": "Ball", "position": [1.8, -0.4, -5.6], "scale": [0.8, 0.8, 0.8], "shape": "sphere",
             "color": [1, 0.9215686, 0.01568628]},
            {"name": "Crate", "position": [3.6, -0.5, -5.4], "rotation": [0, 30, 0], "scale": [0.6, 0.6, 0.6],
             "shape": "box", "color": [1, 0, 0]},
            canvas,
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


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "assets", "scenes", "menu.json")
    out = []
    write(scene(), 0, out)
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(out) + "\n")


if __name__ == "__main__":
    main()
