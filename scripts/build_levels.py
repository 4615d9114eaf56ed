#!/usr/bin/env python3
"""Writes levels 11 and on from their sources in levels/world*.txt, with the shared parts of
make_levels.py and the hazards of its level modules, and the scene list. make_levels.py runs this
too; run either after editing a world file, then `barrage check` and `barrage solve N`.

A world file holds levels, each a `level` line and the lines under it, one piece of the level a
line; x runs left to right in units (the player runs 7 a second and a jump covers about 11):

    level 12 "Over the lava" start=-12 sky=dusk music=music02
    hint "jump from the edge"        shown under the name until the player has acted
    ground -15 4                     walkable block from x=-15 to 4, top at 0 (top=H to raise it)
    lava 4 8                         a pit with lava at its bottom
    trench 8 15                      a sunken floor, for a tank
    ground 15 30 top=1.5
    goal 28                          the flag, standing on the block under it
    tank 11 speed=3                  on the trench floor
    cannon fire 20 -0.3 wait=1.2     kind (fire, fire1, Fire2) and muzzle place; power=, turn=up |
                                     camera | left | right, aim=Cannontreger | Look, z=
    trap 5 7 at=8,0.6,6 turn=camera  a launcher trap's plate from x=5 to 7 and its launch point
    spikes 10 14                     keyboard levels: red spikes on the floor
    heli 7 2.3                       a helicopter hovering at (7, 2.3), with its panel
    pad -8 42                        a launcher pad firing at it, at 42 degrees
    radio -10                        a radio mast that logs the player passing
    tower 12 9                       scenery a cannon stands on, behind the lane (z=)
    lose "at 5 down Canvas/Controls/Right" "at 600 dump"   the script that loses the level (none:
                                     no such script; by default one is written that walks to the
                                     first hazard and stays there)

Walls at both ends, "Finish" catchers (with any cannon or trap) and the name on screen come by
themselves. Options of `level`: start= (the player's x), sky= (day, dusk, night, dawn, storm),
music= (music01..music04), keyboard (the keyboard player), last (the game's last level).
"""
import glob
import os
import shlex
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_levels as m  # noqa: E402
import levels_cannons as c  # noqa: E402
import levels_enemies as e  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SOURCES = os.path.join(ROOT, "levels")
FIRST_BUILT = 11

SKIES = {"day": ([0.3, 0.55, 0.92], [0.96, 0.86, 0.7]), "dusk": ([0.2, 0.3, 0.62], [0.95, 0.62, 0.48]),
         "night": ([0.06, 0.08, 0.2], [0.3, 0.3, 0.5]), "dawn": ([0.4, 0.5, 0.8], [1, 0.78, 0.7]),
         "storm": ([0.22, 0.26, 0.3], [0.6, 0.62, 0.64])}
TURNS = {"up": [0, 0, 0], "camera": [-90, 0, 0], "right": [0, 90, 0], "left": [0, -90, 0], "down": [90, 0, 0],
         "across": [0, 180, 0]}
GROUND_COLOURS = [m.GRASS, m.GRASS2, m.EARTH, m.CLAY]
DEFAULT_LOSE = ["at 5 down Canvas/Controls/Right", "at 600 dump"]


class LevelError(Exception):
    pass


def numbers(text):
    return [float(v) for v in text.split(",")]


class Level:
    def __init__(self, source, number, title, options):
        self.source, self.number, self.title = source, number, title
        self.start = float(options.pop("start", -12))
        self.sky = options.pop("sky", "day")
        self.music = options.pop("music", "music0%d" % (1 + number % 4))
        self.keyboard = options.pop("keyboard", None) is not None
        self.last = options.pop("last", None) is not None
        if options:
            raise LevelError("unknown option %s" % ", ".join(options))
        self.blocks, self.extra, self.hints, self.lose, self.templates = [], [], [], None, {}
        self.goal_x = None
        self.hazards = False
        # Where the player first meets a hazard, for the script that loses the level.
        self.first_hazard = None
        self.counts = {}

    def label(self, base):
        """Names as the shipped levels give them: "Tank", "Tank (2)", ..."""
        n = self.counts[base] = self.counts.get(base, 0) + 1
        return base if n == 1 else "%s (%d)" % (base, n)

    def floor_at(self, x):
        for kind, x0, x1, top in self.blocks:
            if x0 <= x <= x1 and kind != "lava":
                return top
        raise LevelError("nothing to stand on at x=%g" % x)

    def meets(self, x, stand_still=False):
        if self.first_hazard is None:
            self.first_hazard = (x, stand_still)
        self.hazards = True

    def add(self, kind, args, opts):
        if kind in ("ground", "trench", "lava"):
            x0, x1 = float(args[0]), float(args[1])
            top = float(opts.pop("top", 0)) if kind == "ground" else e.TRENCH_FLOOR if kind == "trench" else None
            self.blocks.append((kind, x0, x1, top))
            if kind == "lava" and not self.keyboard:
                self.meets((x0 + x1) / 2)
        elif kind == "goal":
            self.goal_x = float(args[0])
        elif kind == "hint":
            self.hints.append(args[0])
        elif kind == "lose":
            self.lose = [] if args == ["none"] else list(args)
        elif kind == "tank":
            x = float(args[0])
            self.extra.append(("tank", x, float(opts.pop("speed", 3))))
            self.meets(x)
        elif kind == "cannon":
            cls, x, y = args[0], float(args[1]), float(args[2])
            if cls not in ("fire", "fire1", "Fire2"):
                raise LevelError("no cannon kind %s" % cls)
            turn = opts.pop("turn", "up")
            aim = opts.pop("aim", None)
            self.extra.append(("cannon", cls, [x, y, float(opts.pop("z", 0))], TURNS[turn],
                               opts.pop("power", None), opts.pop("wait", None), aim))
            self.templates.update(c.TEMPLATES)
            if aim:
                self.meets(self.start, stand_still=True)
            elif y < 2:
                self.meets(x)
            else:
                self.hazards = True
        elif kind == "trap":
            x0, x1 = float(args[0]), float(args[1])
            at = numbers(opts.pop("at"))
            self.extra.append(("trap", x0, x1, at, TURNS[opts.pop("turn", "camera")]))
            self.templates.update(c.TEMPLATES)
            self.meets(at[0])
        elif kind == "spikes":
            self.extra.append(("spikes", float(args[0]), float(args[1])))
        elif kind == "heli":
            self.extra.append(("heli", float(args[0]), float(args[1])))
            self.templates["Help shell"] = e.HELP_SHELL
            # Jumped over, the pads fire nothing and the helicopter stays in the way.
            self.lose = self.lose or ["at 5 down Canvas/Controls/Right", "at 20 click Canvas/Controls/Jump",
                                      "at 200 up Canvas/Controls/Right", "at 205 dump"]
            self.hazards = True
        elif kind == "pad":
            self.extra.append(("pad", float(args[0]), float(args[1])))
        elif kind == "radio":
            self.extra.append(("radio", float(args[0])))
        elif kind == "tower":
            self.extra.append(("tower", float(args[0]), float(args[1]), float(opts.pop("z", 2.5))))
        else:
            raise LevelError("no piece called %s" % kind)
        if opts:
            raise LevelError("%s takes no %s" % (kind, ", ".join(opts)))

    def scene(self):
        if self.goal_x is None:
            raise LevelError("no goal")
        world, walk = [], 0
        for kind, x0, x1, top in self.blocks:
            if kind == "lava":
                world.append(m.lava(x0, x1))
                continue
            tag = "Ground" if walk % 2 == 0 else "Ground2"
            base = "Ground" if kind == "ground" else "Trench"
            colour = e.TRENCH if kind == "trench" else GROUND_COLOURS[min(3, int(max(0, top) // 1.2))]
            if kind == "ground" and walk % 2 and top < 1.2:
                colour = m.GRASS2
            world.append(m.box(self.label(base), tag, x0, x1, m.BOTTOM, top, colour))
            walk += 1
        x0 = min(b[1] for b in self.blocks)
        x1 = max(b[2] for b in self.blocks)
        highest = max(b[3] for b in self.blocks if b[3] is not None)
        world += [m.box("Left wall", None, x0 - 1, x0, m.BOTTOM, highest + 6, m.STONE),
                  m.box("Right wall", None, x1, x1 + 1, m.BOTTOM, highest + 8, m.STONE),
                  m.goal(self.goal_x, self.floor_at(self.goal_x))]
        for i, hx in enumerate(range(int(x0) + 4, int(x1), 16)):
            world.append(m.hill(self.label("Hill"), hx, 10 + (hx * 7 + self.number) % 6))
        extra = m.hints([(self.title, False)] + [(h, False) for h in self.hints], linger=2.5)
        extra[0]["children"][0]["ui"].update({"fontSize": 44, "color": [1, 0.9, 0.45]})
        shots = False
        for piece in self.extra:
            kind = piece[0]
            if kind == "tank":
                extra.append(e.tank(self.label("Tank"), piece[1], self.floor_at(piece[1]), piece[2]))
            elif kind == "cannon":
                _, cls, pos, turn, power, wait, aim = piece
                extra.append(c.cannon(self.label("Cannon"), cls, pos, turn,
                                      power=None if power is None else float(power),
                                      wait=None if wait is None else float(wait),
                                      aim=(aim, "player") if aim else None))
                shots = True
            elif kind == "trap":
                extra += c.trap(self.label("Trap"), piece[1], piece[2], piece[3], piece[4])
                shots = True
            elif kind == "spikes":
                extra.append(m.spikes(self.label("Spikes"), piece[1], piece[2], self.floor_at(piece[1])))
            elif kind == "heli":
                extra += [e.helicopter(piece[1], piece[2], "helipanel"), e.helicopter_panel("helipanel")]
            elif kind == "pad":
                extra += e.launcher(self.label("Pad"), piece[1], self.floor_at(piece[1]), piece[2])
            elif kind == "radio":
                extra.append(e.radio(piece[1], self.floor_at(piece[1])))
            elif kind == "tower":
                extra.append(c.tower(self.label("Tower"), piece[1], piece[2], z=piece[3]))
        if shots:
            extra += c.catchers(x0, x1)
        top, bottom = SKIES[self.sky]
        scene = m.level(self.title, top, bottom, self.start, world, keyboard=self.keyboard, extra=extra,
                        music_clip=self.music)
        if self.templates:
            scene["templates"] = dict(self.templates)
        if self.last:
            last_level_panel(scene)
        return scene

    def lose_script(self):
        """Unless the level says otherwise: walk right to the first hazard (or stand where an aimed
        cannon sees the player) and stay there."""
        if (self.lose is None and not self.hazards) or self.lose == []:
            return None
        lines = self.lose
        if lines is None and self.first_hazard:
            x, stand_still = self.first_hazard
            lines = ["at 900 dump"] if stand_still else [
                "at 5 down Canvas/Controls/Right",
                "at %d up Canvas/Controls/Right" % (5 + max(1, round((x - self.start) / m.PLAYER_SPEED * 60))),
                "at 900 dump"]
        lines = lines or DEFAULT_LOSE
        return "# %s, lost: written in %s.\n%s\n" % (self.title, os.path.basename(self.source), "\n".join(lines))


def last_level_panel(scene):
    """The last level's win panel: there is no level after it, so the main menu is the way on; Next
    stays (it asks for a scene that does not exist, which logs and keeps the panel up)."""
    canvas = next(o for o in scene["objects"] if o["name"] == "Canvas")
    panel = next(o for o in canvas["children"] if o["name"] == "WinPanel")
    for child in panel["children"]:
        if child["name"] == "Main menu":
            child["ui"].update({"offset": [80, 70], "size": [300, 96], "fontSize": 40})
        elif child["name"] == "Next":
            child["ui"].update({"offset": [-170, 70], "size": [140, 80], "fontSize": 28})
    panel["children"].append({"name": "The end", "ui": {
        "type": "label", "anchor": [0.5, 0.5], "offset": [0, -20], "size": [500, 44], "fontSize": 30,
        "text": "Every level done!", "color": [0.8, 0.95, 1]}})


def parse(path):
    out = []
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            try:
                words = shlex.split(line, comments=True)
                args = [w for w in words[1:] if "=" not in w or w.startswith("at ")]
                opts = dict(w.split("=", 1) for w in words[1:] if "=" in w and not w.startswith("at "))
                if words[0] == "level":
                    flags = {a: "" for a in args[2:]}
                    out.append(Level(path, int(args[0]), args[1], {**opts, **flags}))
                elif not out:
                    raise LevelError("a piece before the first level line")
                else:
                    out[-1].add(words[0], args, opts)
            except (LevelError, ValueError, KeyError, IndexError) as err:
                raise SystemExit("%s:%d: %s (%s)" % (path, n, err, line))
    return out


def built_levels():
    levels = []
    for path in sorted(glob.glob(os.path.join(SOURCES, "world*.txt"))):
        levels += parse(path)
    numbers_seen = sorted(lv.number for lv in levels)
    if numbers_seen != list(range(FIRST_BUILT, FIRST_BUILT + len(levels))):
        raise SystemExit("levels/: level numbers must run from %d without gaps" % FIRST_BUILT)
    return sorted(levels, key=lambda lv: lv.number)


def main():
    levels = built_levels()
    # Every scene is built before any is written, so a mistake leaves the files as they were.
    scenes = []
    for lv in levels:
        try:
            scenes.append((lv, lv.scene()))
        except LevelError as err:
            raise SystemExit("%s: level %d: %s" % (lv.source, lv.number, err))
    for lv, scene in scenes:
        name = "level%02d" % lv.number
        with open(os.path.join(m.OUT, name + ".json"), "w", encoding="utf-8") as f:
            f.write(m.write_json(m.tidy(scene)) + "\n")
        lose = lv.lose_script()
        if lose:
            with open(os.path.join(m.OUT, name + ".lose"), "w", encoding="utf-8") as f:
                f.write(lose)
    count = FIRST_BUILT - 1 + len(levels)
    # The end of the game comes right after the last level, wherever that is: its Next leads there.
    with open(os.path.join(m.OUT, "end.json"), "w", encoding="utf-8") as f:
        f.write(m.write_json(m.tidy(m.end_scene())) + "\n")
    scenes = ["menu.json"] + ["level%02d.json" % n for n in range(1, count + 1)] + ["end.json"]
    with open(os.path.join(m.OUT, "scenes.json"), "w", encoding="utf-8") as f:
        f.write('{"format": 1, "scenes": [%s]}\n' % ", ".join('"%s"' % s for s in scenes))


if __name__ == "__main__":
    main()
