"""The piece kinds of the level sources (levels/world*.txt): one table, PIECES, that says for each
kind the words its line takes, what reading it records about the level, and the scene objects it
builds. make_levels.py reads the sources through it and writes the scenes.

A level is a `level` line and one line per piece under it; x runs left to right in units (the
player runs 7 a second and a jump covers about 11). docs/levels.md lists the pieces.
"""
import os
import re
import shlex

import level_hazards as h
import level_looks as looks
import level_parts as m

SKIES = ("day", "dusk", "dawn", "night", "storm")
TURNS = {"up": [0, 0, 0], "camera": [-90, 0, 0], "right": [0, 90, 0], "left": [0, -90, 0], "down": [90, 0, 0],
         "across": [0, 180, 0]}
# The paints a `ground colour=` names, each world's own (level_looks.py).
COLOURS = ("grass", "grass2", "earth", "clay", "trench")
# A block's paint by the height of its top, one band every 1.2 units.
GROUND_COLOURS = ("grass", "grass2", "earth", "clay")
CANNON_KINDS = ("fire", "fire1", "Fire2")
DEFAULT_LOSE = ["at 5 down Canvas/Controls/Right", "at 600 dump"]
# Jumped over, the pads fire nothing and the helicopter stays in the way.
HELICOPTER_LOSE = ["at 5 down Canvas/Controls/Right", "at 20 click Canvas/Controls/Jump",
                   "at 200 up Canvas/Controls/Right", "at 205 dump"]


class LevelError(Exception):
    pass


def numbers(text):
    return [float(v) for v in text.split(",")]


def one_of(*choices):
    def read(text):
        if text not in choices:
            raise LevelError("%s is none of %s" % (text, ", ".join(choices)))
        return text
    return read


class Kind:
    """A piece kind: its positional words (name, reader; a name ending in ? may be left out), its
    options (name: (reader, default)), where its objects go ("world" before the player, "extra"
    after the canvas), what reading it records, and what it builds."""

    def __init__(self, name, words, options, layer, read, build):
        self.name, self.words, self.options, self.layer = name, words, options, layer
        self.read, self.build = read, build

    def values(self, args, opts):
        needed = [w for w, _ in self.words if not w.endswith("?")]
        if not len(needed) <= len(args) <= len(self.words):
            raise LevelError("%s takes %s" % (self.name, " ".join(w.upper() for w, _ in self.words) or "nothing"))
        out = {w.rstrip("?"): reader(a) for (w, reader), a in zip(self.words, args)}
        for w, _ in self.words[len(args):]:
            out[w.rstrip("?")] = None
        unknown = set(opts) - set(self.options) - ({"layer"} if self.build else set())
        if unknown:
            raise LevelError("%s takes no %s" % (self.name, ", ".join(sorted(unknown))))
        for key, (reader, default) in self.options.items():
            out[key] = reader(opts[key]) if key in opts else default
        out["layer"] = one_of("world", "extra")(opts.get("layer", self.layer))
        return out


PIECES = {}


def piece(kind_name, /, words="", layer="extra", build=True, **options):
    """Registers a piece kind; `words` are "name:reader" pairs, readers being num, text or a function."""
    readers = {"num": float, "text": str}

    def register(fn):
        parsed = []
        for w in words.split():
            word, reader = w.split(":")
            parsed.append((word, readers.get(reader) or READERS[reader]))
        PIECES[kind_name] = Kind(kind_name, parsed, options, layer, None if build else fn, fn if build else None)
        return fn
    return register


READERS = {"cannon": one_of(*CANNON_KINDS), "arrow": one_of("arrow")}
NAME = (str, None)


def block(lv, kind, x0, x1, top, name, colour, tag):
    """A walkable block; neighbours get "Ground" and "Ground2" in turn unless told."""
    tag = tag or ("Ground" if lv.walk % 2 == 0 else "Ground2")
    if colour is None:
        colour = "trench" if kind == "trench" else GROUND_COLOURS[min(3, int(max(0, top) // 1.2))]
        if kind == "ground" and lv.walk % 2 and top < 1.2:
            colour = "grass2"
    lv.walk += 1
    paint = lv.look[colour]
    lv.painted.append((kind, x0, x1, top, paint))
    return [m.box(lv.label(name or kind.capitalize()), tag, x0, x1, m.BOTTOM, top, paint)]


@piece("ground", "x0:num x1:num", layer="world", top=(float, 0.0), name=NAME,
       colour=(one_of(*COLOURS), None), tag=(one_of("Ground", "Ground2"), None))
def ground(lv, x0, x1, top, name, colour, tag, layer):
    lv.blocks.append(("ground", x0, x1, top))
    return lambda: block(lv, "ground", x0, x1, top, name, colour, tag)


@piece("trench", "x0:num x1:num", layer="world", name=NAME)
def trench(lv, x0, x1, name, layer):
    lv.blocks.append(("trench", x0, x1, h.TRENCH_FLOOR))
    return lambda: block(lv, "trench", x0, x1, h.TRENCH_FLOOR, name, None, None)


@piece("lava", "x0:num x1:num", layer="world")
def lava(lv, x0, x1, layer):
    lv.blocks.append(("lava", x0, x1, None))

    def build():
        if not lv.keyboard:
            lv.meets((x0 + x1) / 2)
        lv.painted.append(("lava", x0, x1, m.LAVA_TOP, m.LAVA))
        return [m.lava(x0, x1)]
    return build


@piece("goal", "x:num", layer="world")
def goal(lv, x, layer):
    """The flag, standing on the block under it, after the walls at both ends."""
    lv.goal_x = x

    def build():
        x0 = min(b[1] for b in lv.blocks)
        x1 = max(b[2] for b in lv.blocks)
        highest = max(b[3] for b in lv.blocks if b[3] is not None)
        left, right = lv.walls or (highest + 6, highest + 8)
        stone = lv.look["stone"]
        walls = [m.box("Left wall", None, x0 - 1, x0, m.BOTTOM, left, stone),
                 m.box("Right wall", None, x1, x1 + 1, m.BOTTOM, right, stone)]
        if lv.keyboard:
            # The keyboard player jumps in the air too: without a roof it climbs over a wall and
            # falls for ever, with no game over to end the run.
            low = min(left, right)
            walls.append(m.box("Ceiling", None, x0 - 1, x1 + 1, low, low + 1, stone))
        return walls + [m.goal(x, lv.floor_at(x))]
    return build


@piece("hill", "x:num size:num", layer="world")
def hill(lv, x, size, layer):
    lv.own_hills = True
    return lambda: [m.hill(lv.label("Hill"), x, size, lv.look["hill"])]


@piece("hint", "text:text arrow?:arrow", build=False)
def hint(lv, text, arrow):
    lv.hints.append((text, arrow is not None))


@piece("lose", "", build=False, note=(str, None))
def lose(lv, note):
    pass  # read by Level.add: its words are the script's lines


@piece("tank", "x:num", speed=(float, 3.0), name=NAME)
def tank(lv, x, speed, name, layer):
    def build():
        lv.meets(x)
        return [h.tank(lv.label(name or "Tank"), x, lv.floor_at(x), speed)]
    return build


@piece("cannon", "kind:cannon x:num y:num", z=(float, 0.0), wait=(float, None), power=(float, None),
       turn=(one_of(*TURNS), "up"), aim=(one_of("Cannontreger", "Look"), None), name=NAME)
def cannon(lv, kind, x, y, z, wait, power, turn, aim, name, layer):
    def build():
        lv.templates.update(h.TEMPLATES)
        lv.shots = True
        lv.busy.append(x)
        if aim:
            lv.meets(lv.start, stand_still=True)
        elif y < 2:
            lv.meets(x)
        else:
            lv.hazards = True
        return [h.cannon(lv.label(name or "Cannon"), kind, [x, y, z], TURNS[turn], power=power, wait=wait,
                         aim=(aim, "player") if aim else None)]
    return build


@piece("tower", "x:num top:num", z=(float, 2.5), name=NAME)
def tower(lv, x, top, z, name, layer):
    def build():
        lv.busy.append(x)
        return [h.tower(lv.label(name or "Tower"), x, top, z=z, color=lv.look["stone"])]
    return build


@piece("trap", "x0:num x1:num", at=(numbers, None), turn=(one_of(*TURNS), "camera"), name=NAME)
def trap(lv, x0, x1, at, turn, name, layer):
    if at is None:
        raise LevelError("trap needs at=X,Y,Z")

    def build():
        lv.templates.update(h.TEMPLATES)
        lv.shots = True
        lv.meets(at[0])
        lv.busy += [at[0], (x0 + x1) / 2]
        return h.trap(lv.label(name or "Trap"), x0, x1, at, TURNS[turn])
    return build


@piece("spikes", "x0:num x1:num", name=NAME)
def spikes(lv, x0, x1, name, layer):
    return lambda: [m.spikes(lv.label(name or "Spikes"), x0, x1, lv.floor_at(x0))]


@piece("heli", "x:num y:num")
def heli(lv, x, y, layer):
    lv.helicopter = True

    def build():
        lv.templates["Help shell"] = h.HELP_SHELL
        lv.hazards = True
        lv.busy.append(x)
        return [h.helicopter(x, y, "helipanel"), h.helicopter_panel("helipanel")]
    return build


@piece("pad", "x:num elevation:num", name=NAME)
def pad(lv, x, elevation, name, layer):
    def build():
        lv.busy.append(x)
        return h.launcher(lv.label(name or "Pad"), x, lv.floor_at(x), elevation)
    return build


@piece("radio", "x:num")
def radio(lv, x, layer):
    return lambda: [h.radio(x, lv.floor_at(x))]


def sky(text):
    """One of the world's named skies, or two colours."""
    if text in SKIES:
        return text
    top, _, bottom = text.partition("/")
    if not bottom:
        raise LevelError("sky is one of %s, or TOP/BOTTOM colours (R,G,B/R,G,B)" % ", ".join(SKIES))
    return numbers(top), numbers(bottom)


class Level:
    OPTIONS = {"start": (float, -12.0), "sky": (sky, "day"), "music": (str, None), "keyboard": (str, None),
               "title": (one_of("first", "line"), "first"), "linger": (float, 2.5),
               "walls": (numbers, None), "look": (int, None)}

    def __init__(self, source, number, title, options):
        self.source, self.number, self.title = source, number, title
        unknown = set(options) - set(self.OPTIONS)
        if unknown:
            raise LevelError("unknown option %s" % ", ".join(sorted(unknown)))
        o = {k: reader(options[k]) if k in options else default for k, (reader, default) in self.OPTIONS.items()}
        # A level looks as its world does (the number in its file's name) unless it names another.
        world = re.search(r"(\d+)", os.path.basename(source))
        self.look = looks.look_of(o["look"] or (int(world.group(1)) if world else 1))
        self.start, (self.sky_top, self.sky_bottom) = o["start"], (
            self.look["skies"][o["sky"]] if isinstance(o["sky"], str) else o["sky"])
        self.music = o["music"] or "music0%d" % (1 + number % 4)
        self.keyboard = o["keyboard"] is not None
        # The level right before the end of the game, set by make_levels.py.
        self.last = False
        # "line": the name in gold under the hints instead of their first line (the first world).
        self.title_line, self.linger, self.walls = o["title"] == "line", o["linger"], o["walls"]
        self.pieces, self.blocks, self.hints, self.lose, self.lose_note = [], [], [], None, None
        self.goal_x, self.helicopter, self.own_hills = None, False, False
        self.reset()

    def reset(self):
        """What building records, so a level builds the same twice."""
        self.templates, self.counts, self.walk = {}, {}, 0
        # The blocks as painted, and where things fire or fly behind the lane, for the scenery.
        self.painted, self.busy = [], []
        self.hazards, self.shots = False, False
        # Where the player first meets a hazard, for the script that loses the level.
        self.first_hazard = None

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
        if kind not in PIECES:
            raise LevelError("no piece called %s" % kind)
        k = PIECES[kind]
        if kind == "lose":
            self.lose = [] if args == ["none"] else list(args)
            args = []
        values = k.values(args, opts)
        layer = values.pop("layer")
        if kind == "lose":
            self.lose_note = values["note"]
        if k.read:
            values.pop("layer", None)
            k.read(self, **{w: v for w, v in values.items()})
        else:
            self.pieces.append((layer, k.build(self, layer=layer, **values)))

    def scene(self):
        if self.goal_x is None:
            raise LevelError("no goal")
        self.reset()
        sections = {"world": [], "extra": []}
        for layer, build in self.pieces:
            sections[layer] += build()
        world, extra = sections["world"], []
        if not self.own_hills:
            x0, x1 = min(b[1] for b in self.blocks), max(b[2] for b in self.blocks)
            for hx in range(int(x0) + 4, int(x1), 16):
                world.append(m.hill(self.label("Hill"), hx, 10 + (hx * 7 + self.number) % 6, self.look["hill"]))
        if self.title_line:
            if self.hints:
                extra = m.hints(self.hints, linger=self.linger)
        else:
            extra = m.hints([(self.title, False)] + self.hints, linger=self.linger)
            extra[0]["children"][0]["ui"].update({"fontSize": 44, "color": [1, 0.9, 0.45]})
        extra += sections["extra"]
        if self.shots:
            extra += h.catchers(min(b[1] for b in self.blocks), max(b[2] for b in self.blocks))
        scene = m.level(self.title, self.sky_top, self.sky_bottom, self.start, world, keyboard=self.keyboard,
                        extra=extra, music_clip=self.music)
        if self.templates:
            scene["templates"] = dict(self.templates)
        if self.last:
            last_level_panel(scene)
        if self.title_line:
            m.with_title(scene)
        scene["objects"].append(looks.scenery(self.look, self.number, self.painted, m.LAVA, m.LAVA_TOP,
                                              self.ground_top, self.busy))
        return scene

    def ground_top(self, x):
        """The top of the walkable block at x, or None over a pit or a trench."""
        for kind, x0, x1, top in self.blocks:
            if x0 <= x <= x1:
                return top if kind == "ground" else None
        return None

    def lose_script(self):
        """Unless the level says otherwise: walk right to the first hazard (or stand where an aimed
        cannon sees the player) and stay there."""
        lines = self.lose
        if lines is None and self.helicopter:
            lines = HELICOPTER_LOSE
        if (lines is None and not self.hazards) or lines == []:
            return None
        if lines is None and self.first_hazard:
            x, stand_still = self.first_hazard
            lines = ["at 900 dump"] if stand_still else [
                "at 5 down Canvas/Controls/Right",
                "at %d up Canvas/Controls/Right" % (5 + max(1, round((x - self.start) / m.PLAYER_SPEED * 60))),
                "at 900 dump"]
        lines = lines or DEFAULT_LOSE
        note = self.lose_note or "%s, lost: written in %s." % (self.title, os.path.basename(self.source))
        return "# %s\n%s\n" % (note.replace("\\n", "\n# "), "\n".join(lines))


def last_level_panel(scene):
    """The last level's win panel: there is no level after it, so the main menu is the way on; Next
    stays (it asks for a scene that does not exist, which logs and keeps the panel up)."""
    canvas = next(o for o in scene["objects"] if o["name"] == "Canvas")
    panel = next(o for o in canvas["children"] if o["name"] == "WinPanel")
    # Next and Main menu keep the panel's own sizes, side by side as on every other level.
    panel["children"].append({"name": "The end", "ui": {
        # Under the win's lines, above the buttons.
        "type": "label", "anchor": [0.5, 0.5], "offset": [0, 74], "size": [500, 36], "fontSize": 30,
        "text": "Every level done!", "color": [0.8, 0.95, 1]}})


def parse(path):
    """The levels of one source file; a mistake stops with the file, the line and what is wrong."""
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
                    if len(args) < 2:
                        raise LevelError('a level line is: level N "NAME" [options]')
                    flags = {a: "" for a in args[2:]}
                    out.append(Level(path, int(args[0]), args[1], {**opts, **flags}))
                elif not out:
                    raise LevelError("a piece before the first level line")
                else:
                    out[-1].add(words[0], args, opts)
            except (LevelError, ValueError, KeyError, IndexError) as err:
                raise SystemExit("%s:%d: %s (%s)" % (path, n, err, line))
    return out
