"""The enemy levels: tanks patrolling trenches, and a helicopter brought down by the player's launcher
pads. make_levels.py writes them with the others; they are built from its shared parts.

FIRST is the build index of the first of them: renumbering them is a change of FIRST, the names of
their .solution and .lose files, and the scene list.
"""
import make_levels as m

FIRST = 5

TANK = [0.36, 0.42, 0.24]
TANK_DARK = [0.26, 0.3, 0.18]
TRENCH = [0.46, 0.4, 0.34]
HELI = [0.2, 0.32, 0.3]
ROTOR = [0.15, 0.15, 0.15]
PAD = [0.3, 0.75, 0.95]
HELP = [0.3, 0.9, 1]
RADIO = [0.8, 0.8, 0.85]

# The trench floor: a tank's turret stands above the ground beside the trench, so a player who walks
# on meets it, and one who jumps from the edge clears the whole trench.
TRENCH_FLOOR = -1.2


def name(index):
    return "level%02d" % index


def tank(label, x, floor, speed):
    """A tank on `floor`, driving along x until a trench wall turns it back. Its body is solid, so the
    walls stop it; the "Enemy" hull around it is a trigger that moves with it and costs the player."""
    return {"name": label, "position": [x, floor + 0.6, 0], "scale": [1.6, 1.2, 1.6], "shape": "box",
            "color": TANK, "collider": {},
            "body": {"mass": 5, "friction": 0, "lockPosition": [False, False, True],
                     "lockRotation": [True, True, True]},
            "behaviours": [{"type": "Tank", "Speed": speed}],
            "children": [
                {"name": "Turret", "position": [0, 0.62, 0], "scale": [0.55, 0.3, 0.55], "shape": "box",
                 "color": TANK_DARK},
                {"name": "Barrel", "position": [0.45, 0.66, 0], "rotation": [0, 0, 90],
                 "scale": [0.08, 0.4, 0.08], "shape": "cylinder", "color": TANK_DARK},
                {"name": "Hull", "tag": "Enemy", "position": [0, 0.25, 0], "scale": [1.1, 1.5, 1.1],
                 "collider": {"trigger": True}}]}


def trench(label, x0, x1):
    return m.box(label, "Ground2", x0, x1, m.BOTTOM, TRENCH_FLOOR, TRENCH)


def launcher(label, x, floor, elevation):
    """A pad that fires one "Help" shell at the helicopter each time anything enters it, toward +x at
    `elevation` degrees. The launch point sits behind the player's lane (z), so shells neither hit
    the player nor set the pad off again."""
    ident = ident_of(label + " point")
    return [{"name": label, "position": [x, floor + 0.15, 0], "scale": [1.2, 0.3, 2], "shape": "box",
             "color": PAD, "collider": {"trigger": True},
             "behaviours": [{"type": "hhhhh", "fireH": "$Help shell", "trs": "@" + ident}]},
            # Rotated so its forward axis points along +x, tipped up by `elevation`.
            {"name": label + " point", "id": ident, "position": [x, floor + 1, 1.5],
             "rotation": [-elevation, 90, 0]}]


def ident_of(text):
    return text.lower().replace(" ", "-").replace("(", "").replace(")", "")


# Cleaned up when it meets the helicopter ("Enemy"); one that misses comes down behind the lane.
HELP_SHELL = {"name": "Help shell", "tag": "Help", "scale": [0.35, 0.35, 0.35], "shape": "sphere", "color": HELP,
              "collider": {"shape": "sphere"},
              "body": {"mass": 0.5, "ccd": True, "lockPosition": [False, False, True]},
              "behaviours": [{"type": "Destroyball"}]}


def helicopter(x, y, panel):
    """Hovers low over the way on, tagged "Enemy": no one gets under it unhurt while it flies."""
    return {"name": "Helicopter", "tag": "Enemy", "position": [x, y, 0],
            "collider": {"shape": "box", "size": [6, 1.4, 4], "trigger": True},
            "behaviours": [{"type": "Helocpter", "gg": "@" + panel}],
            "children": [
                {"name": "Cabin", "position": [-0.8, 0, 0], "scale": [3, 1.3, 1.6], "shape": "box", "color": HELI},
                {"name": "Window", "position": [-2.1, 0.15, -0.5], "scale": [0.5, 0.6, 0.7], "shape": "box",
                 "color": [0.7, 0.9, 1]},
                {"name": "Tail", "position": [1.9, 0.2, 0], "scale": [2.4, 0.3, 0.3], "shape": "box",
                 "color": HELI},
                {"name": "Tail rotor", "position": [3, 0.45, -0.2], "scale": [0.08, 0.8, 0.08], "shape": "box",
                 "color": ROTOR},
                # Its animation player is held for the spinning blades.
                {"name": "Rotor", "position": [-0.8, 0.8, 0], "scale": [5.4, 0.06, 0.35], "shape": "box",
                 "color": ROTOR, "animation": True, "behaviours": [{"type": "beem"}]}]}


def helicopter_panel(ident):
    """Shown, freezing the level, when the helicopter falls. It keeps a Helocpter of its own so its
    button always has a living one to resume through: the fallen helicopter is gone by then."""
    return {"name": "HeliPanel", "id": ident, "active": False,
            "ui": {"type": "panel", "anchor": [0.5, 0.5], "size": [600, 320], "color": [0.06, 0.14, 0.16, 0.9]},
            "behaviours": [{"type": "Helocpter", "gg": "@" + ident}],
            "children": [
                {"name": "Down", "ui": {"type": "label", "anchor": [0.5, 0.5], "offset": [0, -80],
                                        "size": [520, 80], "fontSize": 52, "text": "Helicopter down!",
                                        "color": [0.5, 0.95, 1]}},
                m.button("Fly on", [0.5, 0.5], [-135, 70], [240, 80], 34, "Fly on",
                         onClick={"target": "@" + ident, "call": "Helocpter.Resume"}),
                m.button("Main menu", [0.5, 0.5], [135, 70], [240, 80], 34, "Main menu",
                         onClick=m.on_player("YouWinText.Quit"))]}


def radio(x, floor):
    """A radio mast the player passes: it logs its pair of lines on each entry."""
    return {"name": "Radio", "position": [x, floor + 1.5, 1.2], "scale": [0.3, 3, 0.3], "shape": "cylinder",
            "color": RADIO, "collider": {"shape": "box", "size": [4, 1, 8], "trigger": True},
            "behaviours": [{"type": "HelpP"}]}


def tank_level():
    return m.level("Level %d: tank trenches" % FIRST, [0.3, 0.42, 0.6], [0.88, 0.78, 0.62], -13, [
        m.box("Ground", "Ground", -16, -4, m.BOTTOM, 0, m.GRASS),
        trench("Trench", -4, 3),
        m.box("Ground (2)", "Ground", 3, 12, m.BOTTOM, 0, m.GRASS2),
        trench("Trench (2)", 12, 19),
        m.box("Ground (3)", "Ground", 19, 30, m.BOTTOM, 0, m.GRASS),
        m.box("Left wall", None, -17, -16, m.BOTTOM, 5, m.STONE),
        m.box("Right wall", None, 30, 31, m.BOTTOM, 7, m.STONE),
        m.goal(28, 0),
        m.hill("Hill", -8, 12), m.hill("Hill (2)", 10, 10), m.hill("Hill (3)", 26, 14)],
        extra=[tank("Tank", 0, TRENCH_FLOOR, 3), tank("Tank (2)", 15, TRENCH_FLOOR, 4.5)])


def helicopter_level():
    lv = m.level("Level %d: the helicopter" % (FIRST + 1), [0.22, 0.4, 0.72], [0.95, 0.72, 0.56], -13, [
        m.box("Ground", "Ground", -16, 14, m.BOTTOM, 0, m.GRASS),
        m.lava(14, 18),
        m.box("Ground (2)", "Ground2", 18, 30, m.BOTTOM, 0, m.GRASS2),
        m.box("Left wall", None, -17, -16, m.BOTTOM, 5, m.STONE),
        m.box("Right wall", None, 30, 31, m.BOTTOM, 7, m.STONE),
        m.goal(28, 0),
        m.hill("Hill", -9, 11), m.hill("Hill (2)", 6, 15), m.hill("Hill (3)", 24, 12)],
        extra=[radio(-10.5, 0),
               *launcher("Pad", -8, 0, 42), *launcher("Pad (2)", -6, 0, 33), *launcher("Pad (3)", -4, 0, 28),
               helicopter(7, 2.3, "helipanel"), helicopter_panel("helipanel")])
    lv["templates"] = {"Help shell": HELP_SHELL}
    return lv


def levels():
    return {name(FIRST) + ".json": tank_level(), name(FIRST + 1) + ".json": helicopter_level()}
