"""How each world looks: one table, LOOKS, with a world's paints (its blocks by height, end walls and
towers, trench floors, hills), the floor behind the lane, its skies (a level's `sky=` names one of
them) and the props that stand behind the lane. All of it is only drawn: no collider, nothing a run
can meet, and it comes after every other object of the scene, so the replays stay as they were.
"""

# A prop is a few drawn parts on one foot: (shape, centre above the foot, world size, colour). A
# cylinder's size is its width, height and depth (the engine's unit cylinder is 2 high).
TRUNK = [0.45, 0.32, 0.2]


def tree(crown, trunk=TRUNK, height=4.2):
    return [("cylinder", [0, height * 0.3, 0], [0.45, height * 0.6, 0.45], trunk),
            ("sphere", [0, height * 0.72, 0], [2.4, 2.2, 2.4], crown)]


def bush(colour, size=1.4):
    return [("sphere", [0, size * 0.3, 0], [size * 1.3, size, size * 1.2], colour)]


def rock(colour, size=1.2):
    return [("sphere", [0, size * 0.2, 0], [size * 1.5, size * 0.9, size * 1.2], colour)]


def cactus(colour):
    return [("capsule", [0, 1.4, 0], [0.6, 1.4, 0.6], colour),
            ("capsule", [0.55, 1.6, 0], [0.35, 0.5, 0.35], colour),
            ("capsule", [-0.5, 1.9, 0], [0.32, 0.45, 0.32], colour)]


def standing_stone(colour):
    return [("box", [0, 1.3, 0], [0.9, 2.6, 0.6], colour), ("box", [0.9, 0.7, 0.3], [0.6, 1.4, 0.5], colour)]


def pine(needles, snow):
    return [("cylinder", [0, 0.4, 0], [0.4, 0.8, 0.4], TRUNK),
            ("capsule", [0, 2.4, 0], [1.5, 2.0, 1.5], needles),
            ("sphere", [0, 3.7, 0], [0.8, 0.6, 0.8], snow)]


def pillar(colour, cap):
    return [("cylinder", [0, 1.8, 0], [0.8, 3.6, 0.8], colour), ("box", [0, 3.75, 0], [1.2, 0.3, 1.2], cap)]


def banner(pole, cloth):
    return [("cylinder", [0, 2, 0], [0.12, 4, 0.12], pole), ("box", [0.45, 3.1, 0], [0.8, 1.4, 0.06], cloth)]


def sky(top, bottom):
    return (top, bottom)


# Each world: the paints of its blocks by height (`grass` low, `grass2` its neighbour, `earth` and
# `clay` higher up; also the names a `ground colour=` takes), `trench`, `stone` (end walls, roofs,
# towers), `hill` (the hills behind the lane) and `far` (the range on the horizon), how much darker
# the floor behind the lane is than the blocks it continues, the five skies and the props. Paints
# keep clear of the hazards' own: no orange or red (lava, plates, spikes), nothing as dark as the
# cannons and their shots, and every ground light enough to show a shadow on it.
LOOKS = {
    1: {"name": "meadow",
        "grass": [0.36, 0.62, 0.3], "grass2": [0.45, 0.7, 0.34], "earth": [0.72, 0.52, 0.34],
        "clay": [0.64, 0.46, 0.32], "trench": [0.46, 0.4, 0.34], "stone": [0.56, 0.52, 0.5],
        "hill": [0.5, 0.66, 0.58], "far": [0.52, 0.64, 0.7], "deck": 0.88,
        "skies": {"day": sky([0.3, 0.55, 0.92], [0.96, 0.86, 0.7]), "dusk": sky([0.2, 0.3, 0.62], [0.95, 0.62, 0.48]),
                  "night": sky([0.06, 0.08, 0.2], [0.3, 0.3, 0.5]), "dawn": sky([0.4, 0.5, 0.8], [1, 0.78, 0.7]),
                  "storm": sky([0.22, 0.26, 0.3], [0.6, 0.62, 0.64])},
        "props": [tree([0.28, 0.54, 0.26]), bush([0.4, 0.62, 0.3]), tree([0.34, 0.6, 0.3], height=3.4)]},
    2: {"name": "desert",
        "grass": [0.88, 0.77, 0.53], "grass2": [0.83, 0.71, 0.48], "earth": [0.78, 0.6, 0.42],
        "clay": [0.7, 0.53, 0.38], "trench": [0.6, 0.49, 0.36], "stone": [0.66, 0.54, 0.44],
        "hill": [0.9, 0.75, 0.52], "far": [0.86, 0.68, 0.52], "deck": 0.9,
        "skies": {"day": sky([0.33, 0.58, 0.9], [1, 0.9, 0.74]), "dusk": sky([0.3, 0.28, 0.56], [1, 0.62, 0.42]),
                  "night": sky([0.07, 0.07, 0.2], [0.36, 0.3, 0.44]), "dawn": sky([0.44, 0.5, 0.76], [1, 0.76, 0.56]),
                  "storm": sky([0.46, 0.4, 0.34], [0.86, 0.72, 0.56])},
        "props": [cactus([0.3, 0.56, 0.32]), rock([0.64, 0.52, 0.42]), cactus([0.34, 0.6, 0.36])]},
    3: {"name": "highlands",
        "grass": [0.5, 0.6, 0.36], "grass2": [0.58, 0.66, 0.41], "earth": [0.6, 0.52, 0.42],
        "clay": [0.52, 0.46, 0.4], "trench": [0.44, 0.42, 0.38], "stone": [0.52, 0.52, 0.55],
        "hill": [0.56, 0.5, 0.62], "far": [0.52, 0.52, 0.66], "deck": 0.88,
        "skies": {"day": sky([0.38, 0.54, 0.8], [0.86, 0.88, 0.9]), "dusk": sky([0.24, 0.28, 0.52], [0.92, 0.62, 0.56]),
                  "night": sky([0.05, 0.07, 0.17], [0.26, 0.32, 0.45]), "dawn": sky([0.44, 0.48, 0.74], [0.96, 0.8, 0.74]),
                  "storm": sky([0.25, 0.28, 0.33], [0.56, 0.6, 0.63])},
        "props": [standing_stone([0.62, 0.62, 0.64]), bush([0.6, 0.44, 0.62], 1.2), bush([0.5, 0.6, 0.38])]},
    4: {"name": "snowfield",
        "grass": [0.88, 0.92, 0.96], "grass2": [0.8, 0.86, 0.93], "earth": [0.7, 0.73, 0.8],
        "clay": [0.62, 0.65, 0.72], "trench": [0.56, 0.6, 0.66], "stone": [0.5, 0.53, 0.6],
        "hill": [0.8, 0.87, 0.95], "far": [0.72, 0.8, 0.92], "deck": 0.9,
        "skies": {"day": sky([0.44, 0.64, 0.95], [0.88, 0.92, 0.98]), "dusk": sky([0.3, 0.32, 0.6], [0.92, 0.7, 0.72]),
                  "night": sky([0.04, 0.06, 0.18], [0.24, 0.32, 0.52]), "dawn": sky([0.5, 0.55, 0.85], [1, 0.85, 0.8]),
                  "storm": sky([0.5, 0.54, 0.6], [0.8, 0.83, 0.87])},
        "props": [pine([0.16, 0.36, 0.28], [0.95, 0.97, 1]), rock([0.72, 0.84, 0.94], 1.0),
                  pine([0.2, 0.4, 0.3], [0.95, 0.97, 1])]},
    5: {"name": "autumn woods",
        "grass": [0.62, 0.6, 0.34], "grass2": [0.68, 0.64, 0.38], "earth": [0.62, 0.46, 0.32],
        "clay": [0.55, 0.41, 0.31], "trench": [0.46, 0.38, 0.31], "stone": [0.54, 0.5, 0.47],
        "hill": [0.64, 0.48, 0.32], "far": [0.56, 0.45, 0.4], "deck": 0.88,
        "skies": {"day": sky([0.38, 0.55, 0.82], [0.95, 0.86, 0.7]), "dusk": sky([0.28, 0.22, 0.46], [0.95, 0.56, 0.4]),
                  "night": sky([0.06, 0.06, 0.16], [0.32, 0.26, 0.36]), "dawn": sky([0.45, 0.46, 0.7], [1, 0.78, 0.62]),
                  "storm": sky([0.3, 0.28, 0.3], [0.62, 0.57, 0.52])},
        "props": [tree([0.86, 0.68, 0.24]), tree([0.66, 0.36, 0.22], height=3.6), bush([0.6, 0.52, 0.26])]},
    6: {"name": "fortress",
        "grass": [0.64, 0.62, 0.6], "grass2": [0.7, 0.68, 0.65], "earth": [0.57, 0.54, 0.52],
        "clay": [0.51, 0.48, 0.47], "trench": [0.42, 0.4, 0.4], "stone": [0.42, 0.4, 0.45],
        "hill": [0.38, 0.36, 0.42], "far": [0.32, 0.3, 0.38], "deck": 0.86,
        "skies": {"day": sky([0.35, 0.5, 0.76], [0.86, 0.8, 0.74]), "dusk": sky([0.22, 0.17, 0.36], [0.86, 0.44, 0.34]),
                  "night": sky([0.04, 0.03, 0.11], [0.26, 0.17, 0.27]), "dawn": sky([0.36, 0.33, 0.56], [0.92, 0.64, 0.52]),
                  "storm": sky([0.18, 0.18, 0.24], [0.5, 0.47, 0.52])},
        "props": [pillar([0.6, 0.57, 0.54], [0.5, 0.48, 0.46]), banner([0.3, 0.28, 0.3], [0.22, 0.28, 0.62]),
                  pillar([0.56, 0.54, 0.52], [0.46, 0.44, 0.44])]},
}

# The floor behind the lane: from the lane's back (its blocks are 4 deep about z = 0) to well past
# the hills, a little below the lane so its edge shows.
DECK_FRONT, DECK_BACK, DECK_DROP = 2, 30, 0.25
# Props stand in rows behind the lane, one every PROP_STEP units along it, kept PROP_CLEAR units
# along x from anything that fires or flies behind the lane, so none hides a hazard.
PROP_ROWS = (7, 12)
PROP_STEP = 7
PROP_CLEAR = 3.5


def look_of(world):
    """A world's look; worlds past the table take the last one's."""
    return LOOKS.get(world, LOOKS[max(LOOKS)])


def shaded(colour, share):
    return [round(c * share, 4) for c in colour]


def deck(blocks, look, lava_colour, lava_top):
    """The floor behind the lane, one drawn box behind each block at its top (a lava pit's runs on
    as a channel of lava), catching the shadows of what flies over it."""
    out = []
    for n, (kind, x0, x1, top, colour) in enumerate(blocks):
        top = lava_top if kind == "lava" else top
        paint = lava_colour if kind == "lava" else shaded(colour, look["deck"])
        y1 = top - DECK_DROP
        out.append({"name": "Deck %d" % (n + 1), "position": [(x0 + x1) / 2, (y1 - 12) / 2, (DECK_FRONT + DECK_BACK) / 2],
                    "scale": [x1 - x0, y1 + 12, DECK_BACK - DECK_FRONT], "shape": "box", "color": paint,
                    "catchShadows": True})
    return out


def prop(name, parts, foot):
    def part(i, shape, centre, size, colour):
        if shape == "cylinder":
            size = [size[0], size[1] / 2, size[2]]
        return {"name": "Part %d" % (i + 1), "position": centre, "scale": size, "shape": shape, "color": colour}
    return {"name": name, "position": foot,
            "children": [part(i, *p) for i, p in enumerate(parts)]}


def props(look, number, x0, x1, floor_at, clear_of):
    """The world's props in rows behind the lane, the same for a level every time it is built: each
    spot takes the next prop of the world's list and a nudge drawn from the level's number, and a
    spot over a pit or a trench, or near what fires, stays empty."""
    out = []
    kinds = look["props"]
    for row, z in enumerate(PROP_ROWS):
        x = x0 + 2 + row * 1.7
        n = 0
        while x < x1 - 1:
            nudge = ((number * 7 + n * 13 + row * 5) % 11) / 10 - 0.5
            at = x + nudge
            top = floor_at(at)
            if top is not None and all(abs(at - c) > PROP_CLEAR for c in clear_of):
                kind = kinds[(number + n + row) % len(kinds)]
                out.append(prop("Prop %d" % (len(out) + 1), kind, [at, top - DECK_DROP, z]))
            x += PROP_STEP
            n += 1
    return out


# The land round the level: past its end walls and behind its floor, out to the horizon's range.
LAND_REACH, LAND_BACK, LAND_TOP = 80, 110, -0.5


def land(look, x0, x1):
    paint = shaded(look["grass"], look["deck"] * 0.94)

    def piece(name, a, b, z0, z1):
        return {"name": name, "position": [(a + b) / 2, (LAND_TOP - 12) / 2, (z0 + z1) / 2],
                "scale": [b - a, LAND_TOP + 12, z1 - z0], "shape": "box", "color": paint, "catchShadows": True}
    return [piece("Land behind", x0 - LAND_REACH, x1 + LAND_REACH, DECK_BACK, LAND_BACK),
            piece("Land left", x0 - LAND_REACH, x0 - 1, -DECK_FRONT, DECK_BACK),
            piece("Land right", x1 + 1, x1 + LAND_REACH, -DECK_FRONT, DECK_BACK)]


def horizon(look, x0, x1, number):
    """A range of broad hills far behind the level, on the horizon."""
    out = []
    x = x0 - 30
    n = 0
    while x < x1 + 30:
        size = 22 + (number * 5 + n * 7) % 12
        out.append({"name": "Range %d" % (n + 1), "position": [x, -size * 0.3, 52 + (n % 2) * 8],
                    "scale": [size * 2.2, size, 10], "shape": "sphere", "color": look["far"]})
        x += 34
        n += 1
    return out


def scenery(look, number, blocks, lava_colour, lava_top, floor_at, clear_of):
    """Everything a level draws for its world's look, in one group of its own."""
    x0 = min(b[1] for b in blocks)
    x1 = max(b[2] for b in blocks)
    return {"name": "Scenery", "children": deck(blocks, look, lava_colour, lava_top)
            + land(look, x0, x1) + props(look, number, x0, x1, floor_at, clear_of)
            + horizon(look, x0, x1, number)}
