#!/usr/bin/env python3
"""Checks the UI rectangles of a window dump line (barrage --dump in a window).

An element is shown when it and every object above it on its path are active. Among the shown
elements:
- a control (a button or a slider) lies wholly inside the window's safe area (the window less
  INSETS, "left,top,right,bottom" pixels that a notch or bars cover) and each side is at least
  MIN_DP density-independent pixels (the dump's rects are window pixels; DP_SCALE pixels a dp);
- no two shown elements that draw something of their own (controls, and labels with text) overlap,
  wherever they sit in the scene; panels are backdrops and may lie under anything, but what a
  panel holds lies inside it.
An element inside a scrolling grid carries a "clip", the grid's viewport: only its part inside the
clip is on screen, so that part is what must lie inside the window and its panel and must not
overlap; one scrolled wholly out of view is not on screen (scrolling brings it in). Its full rect
must still be at least MIN_DP a side.
Usage: check_ui_rects.py DUMP WIDTH HEIGHT [DP_SCALE [INSETS]]; prints each fault, exits 1 on any.
"""
import json
import sys

MIN_DP = 48
EPS = 0.5  # rounding of the layout: touching edges are not an overlap


def main():
    path, width, height = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    dp = float(sys.argv[4]) if len(sys.argv) > 4 else 1.0
    left, top, right, bottom = (float(v) for v in (sys.argv[5] if len(sys.argv) > 5 else "0,0,0,0").split(","))
    lines = [l for l in open(path).read().splitlines() if l.strip()]
    if not lines:
        sys.exit(f"{path}: no dump line")
    objects = json.loads(lines[-1])["objects"]
    active = {o["path"]: o["active"] for o in objects}

    def shown(o):
        parts = o["path"].split("/")
        return all(active.get("/".join(parts[:i]), True) for i in range(1, len(parts) + 1))

    def visible(o):
        x, y, w, h = o["rect"]
        if "clip" not in o:
            return [x, y, w, h]
        cx, cy, cw, ch = o["clip"]
        x0, y0 = max(x, cx), max(y, cy)
        x1, y1 = min(x + w, cx + cw), min(y + h, cy + ch)
        return [x0, y0, max(x1 - x0, 0), max(y1 - y0, 0)]

    ui = []
    for o in objects:
        if "rect" in o and shown(o):
            seen = visible(o)
            if seen[2] > EPS and seen[3] > EPS:
                ui.append(dict(o, full=o["rect"], rect=seen))
    faults = []

    def control(o):
        return "interactable" in o or "value" in o

    def draws(o):
        return control(o) or bool(o.get("text"))

    def panel(o):
        return not control(o) and "text" not in o

    for o in ui:
        x, y, w, h = o["rect"]
        if control(o):
            if x < left - EPS or y < top - EPS or x + w > width - right + EPS or y + h > height - bottom + EPS:
                faults.append(f"{o['path']} {o['rect']} is not inside the {width:g}x{height:g} window's safe area")
            if min(o["full"][2], o["full"][3]) < MIN_DP * dp - EPS:
                faults.append(f"{o['path']} {o['full']} is smaller than {MIN_DP} dp")
        for p in ui:
            if panel(p) and o["path"].startswith(p["path"] + "/"):
                px, py, pw, ph = p["rect"]
                if x < px - EPS or y < py - EPS or x + w > px + pw + EPS or y + h > py + ph + EPS:
                    faults.append(f"{o['path']} {o['rect']} sticks out of its panel {p['path']} {p['rect']}")
    drawn = [o for o in ui if draws(o)]
    for i, a in enumerate(drawn):
        for b in drawn[i + 1:]:
            ax, ay, aw, ah = a["rect"]
            bx, by, bw, bh = b["rect"]
            if ax + EPS < bx + bw and bx + EPS < ax + aw and ay + EPS < by + bh and by + EPS < ay + ah:
                faults.append(f"{a['path']} {a['rect']} overlaps {b['path']} {b['rect']}")
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
