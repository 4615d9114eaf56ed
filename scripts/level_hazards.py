"""The hazards a level source places, and the things they need: tanks in their trenches, the
helicopter with the launcher pads that bring it down, cannons of the three kinds with the shots
they fire, launcher traps, and the "Finish" volumes that clean up stray shots.
"""
import level_parts as m


def ident_of(text):
    return text.lower().replace(" ", "-").replace("(", "").replace(")", "")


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


# Cleaned up when it meets the helicopter ("Enemy"); one that misses comes down behind the lane.
HELP_SHELL = {"name": "Help shell", "tag": "Help", "scale": [0.35, 0.35, 0.35], "shape": "sphere", "color": HELP,
              "collider": {"shape": "sphere"},
              "body": {"mass": 0.5, "ccd": True, "lockPosition": [False, False, True]},
              "behaviours": [{"type": "Destroyball"}]}


def helicopter(x, y, panel):
    """Hovers low over the way on, tagged "Enemy": no one gets under it unhurt while it flies."""
    # Brought down, it bursts with a boom before its panel freezes the level.
    return {"name": "Helicopter", "tag": "Enemy", "position": [x, y, 0],
            "collider": {"shape": "box", "size": [6, 1.4, 4], "trigger": True},
            "burst": True, "audio": {"clip": "boom", "playOnAwake": False, "playOnDestroy": True},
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


IRON = [0.16, 0.17, 0.2]
BRASS = [0.78, 0.62, 0.28]
BALL = [0.12, 0.12, 0.14]
DART = [0.95, 0.3, 0.55]
# Each cannon kind's shot in a colour of its own, so a player tells them apart in flight.
RAPID_BALL = [0.95, 0.5, 0.08]
FORWARD_BALL = [0.3, 0.45, 0.95]
# Seconds of flight a shot's tail shows.
SHOT_TRAIL = 0.15
PLATE = [0.9, 0.55, 0.2]

# Where stray shots end: everything under the level, above it, and in front of the camera.
FINISH_FLOOR = -14
FINISH_CEILING = 16
FINISH_FRONT = -4


def shot(ball_scale, mass, color, label="Cannonball"):
    """A projectile template: an "Enemy" trigger that flies through whatever it meets, swept each
    step so it never skips the player or a thin wall, and gone at the first "Finish"."""
    return {"name": label, "tag": "Enemy", "scale": [ball_scale] * 3, "shape": "sphere", "color": color,
            "trail": SHOT_TRAIL, "collider": {"shape": "sphere", "trigger": True},
            "body": {"mass": mass, "gravity": False, "ccd": True},
            "behaviours": [{"type": "Destroy"}]}


TEMPLATES = {
    "Cannonball": shot(0.5, 1, BALL),
    "Rapid cannonball": shot(0.5, 1, RAPID_BALL),
    "Forward cannonball": shot(0.5, 1, FORWARD_BALL),
    "Dart": shot(0.4, 0.5, DART, "Dart"),
    # Switched on by the cannon, it plays its clip by itself, once.
    "Cannon shot": {"name": "Cannon shot", "active": False, "audio": {"clip": "cannon_shot", "volume": 0.8}},
}


def cannon(label, cls, position, turn, power=None, wait=None, aim=None):
    """A cannon at `position` whose muzzle (a child, turned by `turn`) pushes along its up axis
    (`fire`, `fire1`) or forward axis (`Fire2`); the barrel is drawn along that axis. `aim` is
    (class, target id): the muzzle then follows that object."""
    muzzle = ident_of(label + " muzzle")
    sound = "Cannon2" if cls == "Fire2" else "Cannons"
    ball = {"fire1": "$Rapid cannonball", "Fire2": "$Forward cannonball"}.get(cls, "$Cannonball")
    fields = {"type": cls, "Fire": ball, "where": "@" + muzzle, sound: "$Cannon shot"}
    if power is not None:
        fields["power"] = power
    if wait is not None:
        fields["wait"] = wait
    barrel = {"name": "Barrel", "position": [0, 0, 0], "rotation": [90, 0, 0] if cls == "Fire2" else [0, 0, 0],
              "scale": [0.7, 1.6, 0.7], "shape": "cylinder", "color": IRON}
    muzzle_object = {"name": "Muzzle", "id": muzzle, "rotation": turn, "children": [barrel]}
    if aim:
        aim_class, target = aim
        muzzle_object["behaviours"] = [{"type": aim_class, ("treget" if aim_class == "Cannontreger" else "game"):
                                        "@" + target}]
    return {"name": label, "position": position, "scale": [1, 1, 1],
            "behaviours": [fields],
            "children": [{"name": "Mount", "position": [0, -0.5, 0], "scale": [1.2, 0.5, 1.2], "shape": "box",
                          "color": BRASS},
                         muzzle_object]}


def tower(label, x, top, z=2.5, color=m.STONE):
    """Scenery a cannon stands on, behind the player's lane."""
    return {"name": label, "position": [x, (m.BOTTOM + top) / 2, z], "scale": [1.4, top - m.BOTTOM, 1.4],
            "shape": "box", "color": color}


def finish(label, position, scale, drawn=False):
    """A "Finish" volume: shots that enter it are cleaned up."""
    o = {"name": label, "tag": "Finish", "position": position, "scale": scale, "collider": {"trigger": True}}
    if drawn:
        o.update({"shape": "box", "color": [0.6, 0.8, 1, 0.25]})
    return o


def catchers(x0, x1):
    """Finish volumes all round the level, out of the player's way."""
    width = x1 - x0 + 40
    middle = (x0 + x1) / 2
    return [finish("Catcher floor", [middle, FINISH_FLOOR, 0], [width, 1, 60]),
            finish("Catcher ceiling", [middle, FINISH_CEILING, 0], [width, 1, 60]),
            finish("Catcher front", [middle, 0, FINISH_FRONT], [width, 40, 1]),
            finish("Catcher back", [middle, 0, 30], [width, 40, 1]),
            finish("Catcher left", [x0 - 20, 0, 0], [1, 40, 60]),
            finish("Catcher right", [x1 + 20, 0, 0], [1, 40, 60])]


def trap(label, x0, x1, launch_at, launch_turn):
    """A launcher trap: a plate on the ground under a trigger taller than any jump, so walking or
    jumping over it sets it off, and the launch point it fires a dart from."""
    point = ident_of(label + " point")
    return [{"name": label, "position": [(x0 + x1) / 2, 4, 0], "scale": [x1 - x0, 8, 2],
             "collider": {"trigger": True},
             "behaviours": [{"type": "hhhhh", "fireH": "$Dart", "trs": "@" + point}],
             "children": [
                 {"name": "Plate", "position": [0, -0.49, 0], "scale": [1, 0.02, 1], "shape": "box",
                  "color": PLATE}]},
            {"name": label + " point", "id": point, "position": launch_at, "rotation": launch_turn,
             "children": [{"name": "Launcher", "rotation": [90, 0, 0], "scale": [0.5, 0.8, 0.5],
                           "shape": "cylinder", "color": IRON}]}]
