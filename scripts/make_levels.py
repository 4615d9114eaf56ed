#!/usr/bin/env python3
"""Writes every level scene from its source in levels/world*.txt (level_pieces.py reads them), the
scripts that lose them, the end of the game, the scene list and the main menu. The results are
committed in assets/scenes; run this after editing a source, then `barrage check` and
`barrage solve N` (scripts/level_roundtrip.sh N does the whole round trip). Each level's par
comes from levels/par.json, which scripts/make_par.py writes from the shipped solutions.

Usage: make_levels.py [--out DIR] [--sources DIR]   (default: assets/scenes, levels)
"""
import argparse
import glob
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import level_parts as m  # noqa: E402
import level_pieces as p  # noqa: E402
import make_menu  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SOURCES = os.path.join(ROOT, "levels")
OUT = os.path.join(ROOT, "assets", "scenes")


def all_levels(sources=SOURCES):
    levels = []
    for path in sorted(glob.glob(os.path.join(sources, "world*.txt"))):
        levels += p.parse(path)
    numbers_seen = sorted(lv.number for lv in levels)
    if numbers_seen != list(range(1, 1 + len(levels))):
        raise SystemExit("%s: level numbers must run from 1 without gaps" % sources)
    return sorted(levels, key=lambda lv: lv.number)


def read_par(sources):
    """Level number -> par in milliseconds (the time its shipped solution wins in); none for a level
    not in the table yet."""
    path = os.path.join(sources, "par.json")
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        table = json.load(f)
    try:
        return {int(k): int(v) for k, v in table["par"].items()}
    except (KeyError, TypeError, ValueError, AttributeError):
        raise SystemExit("%s: expected {\"par\": {\"LEVEL\": MILLISECONDS, ...}}" % path)


def with_par(scene, par):
    for o in scene["objects"]:
        for b in o.get("behaviours", []):
            if b["type"] == "WinRecord":
                b["par"] = par
    return scene


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Writes the level scenes from levels/world*.txt.")
    parser.add_argument("--out", default=OUT, help="folder to write into (default: assets/scenes)")
    parser.add_argument("--sources", default=SOURCES, help="folder of the world*.txt sources (default: levels)")
    args = parser.parse_args(argv)
    out = args.out
    for folder in (out, args.sources):
        if not os.path.isdir(folder):
            raise SystemExit("make_levels.py: no folder %s" % folder)
    levels = all_levels(args.sources)
    par = read_par(args.sources)
    # Its win panel leads to the end of the game, so it puts "Main menu" first.
    levels[-1].last = True
    # Every scene is built before any is written, so a mistake leaves the files as they were.
    scenes = []
    for lv in levels:
        try:
            scenes.append((lv, with_par(lv.scene(), par.get(lv.number, 0)), lv.lose_script()))
        except p.LevelError as err:
            raise SystemExit("%s: level %d: %s" % (lv.source, lv.number, err))
    for lv, scene, lose in scenes:
        name = "level%02d" % lv.number
        write(os.path.join(out, name + ".json"), m.write_json(m.tidy(scene)) + "\n")
        if lose:
            write(os.path.join(out, name + ".lose"), lose)
    # The end of the game comes right after the last level, wherever that is: its Next leads there.
    write(os.path.join(out, "end.json"), m.write_json(m.tidy(m.end_scene())) + "\n")
    names = ["menu.json"] + ["level%02d.json" % lv.number for lv in levels] + ["end.json"]
    write(os.path.join(out, "scenes.json"), '{"format": 1, "scenes": [%s]}\n' % ", ".join('"%s"' % s for s in names))
    make_menu.main(out, par)


if __name__ == "__main__":
    main()
