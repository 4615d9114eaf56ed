#!/usr/bin/env python3
"""Writes levels/par.json, each level's par: the time its shipped solution wins it in, as the game
itself records a best time (milliseconds of game time from the level's start to the goal). Then it
regenerates the scenes (make_levels.py), which carry the par to the win panel and the menu. Run it
after a solution changes or levels are renumbered; it reruns cleanly, and without --check it
changes nothing when the table is already right.

The level whose win saves nothing (build index 65) records no time; its solution is played from a
copy of the scene list with that scene added once more at the end, where a win records one.

Usage: make_par.py [--bin BARRAGE] [--jobs N] [--check] [LEVEL...]
  --bin    the game (default: build/release/barrage, else build/debug/barrage)
  --check  change nothing; exit 1 and name each level whose par differs from its solution's time
  LEVEL    only these levels (the others keep their par); default: every level with a solution
Exits 2 on bad arguments or a solution that does not win its level.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_levels  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
SCENES = os.path.join(ASSETS, "scenes")
TABLE = os.path.join(ROOT, "levels", "par.json")


def fail(message):
    print("make_par.py: " + message, file=sys.stderr)
    sys.exit(2)


def default_bin():
    for build in ("release", "debug"):
        path = os.path.join(ROOT, "build", build, "barrage")
        if os.access(path, os.X_OK):
            return path
    fail("no barrage executable; build first or give --bin")


def scene_list():
    with open(os.path.join(SCENES, "scenes.json"), encoding="utf-8") as f:
        return json.load(f)["scenes"]


def assets_with_copy(folder, scene_file):
    """An assets folder like the shipped one whose scene list has `scene_file` once more at its end;
    returns the copy's build index."""
    assets = os.path.join(folder, "assets")
    os.makedirs(os.path.join(assets, "scenes"))
    for name in os.listdir(ASSETS):
        if name != "scenes":
            os.symlink(os.path.join(ASSETS, name), os.path.join(assets, name))
    for name in os.listdir(SCENES):
        if name != "scenes.json":
            os.symlink(os.path.join(SCENES, name), os.path.join(assets, "scenes", name))
    scenes = scene_list() + [scene_file]
    with open(os.path.join(assets, "scenes", "scenes.json"), "w", encoding="utf-8") as f:
        json.dump({"format": 1, "scenes": scenes}, f)
    return assets, len(scenes) - 1


def recorded_time(barrage, assets, index, solution, folder):
    """Plays `solution` in build index `index` on a new store; the best time the win recorded, or
    None when the win records none, or an error text when the level is not won."""
    folder = tempfile.mkdtemp(dir=folder)  # a new store for each run
    dump = os.path.join(folder, "run.dump")
    run = subprocess.run([barrage, "--headless", "--assets", assets, "--scene", str(index),
                          "--prefs", os.path.join(folder, "prefs.sqlite"), "--input", solution, "--dump", dump],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        lines = run.stderr.strip().splitlines()
        return "the run failed" + (": " + lines[-1] if lines else "")
    with open(dump, encoding="utf-8") as f:
        last = json.loads([line for line in f if line.strip()][-1])
    panel = next((o for o in last["objects"] if o.get("path") == "Canvas/WinPanel"), {})
    if not panel.get("active"):
        return "its solution does not win it"
    return last["prefs"].get("BestTime.%d" % index)


def par_of(barrage, level):
    name = "level%02d" % level
    solution = os.path.join(SCENES, name + ".solution")
    with tempfile.TemporaryDirectory() as folder:
        time = recorded_time(barrage, ASSETS, level, solution, folder)
        if time is None:
            # A level whose win saves nothing: the same scene where a win records its time.
            assets, index = assets_with_copy(folder, name + ".json")
            time = recorded_time(barrage, assets, index, solution, folder)
        if not isinstance(time, int):
            return level, "level %d: %s" % (level, time or "no time recorded")
        return level, time


def main(argv=None):
    parser = argparse.ArgumentParser(description="Writes each level's par from its shipped solution.")
    parser.add_argument("--bin", default=None)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("levels", nargs="*", type=int)
    args = parser.parse_args(argv)
    barrage = args.bin or default_bin()
    scenes = scene_list()
    shipped = [i for i, s in enumerate(scenes) if s == "level%02d.json" % i and
               os.path.exists(os.path.join(SCENES, "level%02d.solution" % i))]
    levels = args.levels or shipped
    for level in levels:
        if level not in shipped:
            fail("no level %d with a solution in the scene list" % level)
    table = make_levels.read_par(os.path.dirname(TABLE))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        found = dict(pool.map(lambda n: par_of(barrage, n), levels))
    errors = [v for v in found.values() if isinstance(v, str)]
    if errors:
        fail("; ".join(errors))
    if args.check:
        wrong = [n for n in levels if table.get(n) != found[n]]
        for n in wrong:
            print("level %d: par %s, its solution wins in %d ms" % (n, table.get(n, "none"), found[n]))
        if wrong:
            print("make_par.py: run scripts/make_par.py to bring the par table up to date", file=sys.stderr)
        return 1 if wrong else 0
    table.update(found)
    # Levels no longer in the list go, so a renumbering leaves nothing stale behind.
    table = {n: t for n, t in table.items() if n in shipped}
    text = json.dumps({"par": {str(n): table[n] for n in sorted(table)}}, indent=1) + "\n"
    old = open(TABLE, encoding="utf-8").read() if os.path.exists(TABLE) else None
    if text != old:
        with open(TABLE, "w", encoding="utf-8") as f:
            f.write(text)
    make_levels.main([])
    return 0


if __name__ == "__main__":
    sys.exit(main())
