"""The cannon levels: timed cannons of the three kinds, muzzles that follow the player, and launcher
traps the player sets off. make_levels.py writes them with the others, with their solutions and the
scripts that lose them; they are built from its shared parts.

FIRST is the build index of the first of them: renumbering them is a change of FIRST and of the
scene list; make_levels.py then writes the levels, solutions and losing scripts under their new
names (remove the old files).
"""
import make_levels as m

FIRST = 7

IRON = [0.16, 0.17, 0.2]
BRASS = [0.78, 0.62, 0.28]
BALL = [0.12, 0.12, 0.14]
DART = [0.95, 0.3, 0.55]
PLATE = [0.9, 0.55, 0.2]

# Where stray shots end: everything under the level, above it, and in front of the camera.
FINISH_FLOOR = -14
FINISH_CEILING = 16
FINISH_FRONT = -4


def name(index):
    return "level%02d" % index


def ident_of(text):
    return text.lower().replace(" ", "-").replace("(", "").replace(")", "")


def shot(ball_scale, mass, color, label="Cannonball"):
    """A projectile template: an "Enemy" trigger that flies through whatever it meets, swept each
    step so it never skips the player or a thin wall, and gone at the first "Finish"."""
    return {"name": label, "tag": "Enemy", "scale": [ball_scale] * 3, "shape": "sphere", "color": color,
            "collider": {"shape": "sphere", "trigger": True},
            "body": {"mass": mass, "gravity": False, "ccd": True},
            "behaviours": [{"type": "Destroy"}]}


TEMPLATES = {
    "Cannonball": shot(0.5, 1, BALL),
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
    fields = {"type": cls, "Fire": "$Cannonball", "where": "@" + muzzle, sound: "$Cannon shot"}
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


def tower(label, x, top, z=2.5):
    """Scenery a cannon stands on, behind the player's lane."""
    return {"name": label, "position": [x, (m.BOTTOM + top) / 2, z], "scale": [1.4, top - m.BOTTOM, 1.4],
            "shape": "box", "color": m.STONE}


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


def with_templates(scene):
    scene["templates"] = dict(TEMPLATES)
    return scene


# ---- The levels ----

def pits_level(index):
    """Two `fire` cannons under the way shoot straight up, each on its own beat: cross each column
    between its shots."""
    return with_templates(m.level("Level %d: cannon pits" % index, [0.3, 0.5, 0.86], [0.97, 0.8, 0.62], -10, [
        m.box("Ground", "Ground", -14, -6, m.BOTTOM, 0, m.GRASS),
        m.lava(-6, -3),
        m.box("Ground (2)", "Ground2", -3, 30, m.BOTTOM, 0, m.GRASS2),
        m.box("Left wall", None, -15, -14, m.BOTTOM, 5, m.STONE),
        m.box("Right wall", None, 30, 31, m.BOTTOM, 7, m.STONE),
        m.goal(27, 0),
        m.hill("Hill", -7, 11), m.hill("Hill (2)", 12, 15), m.hill("Hill (3)", 26, 10)],
        extra=[cannon("Cannon", "fire", [6.5, -0.3, 0], [0, 0, 0]),
               cannon("Cannon (2)", "fire", [20.1, -0.3, 0], [0, 0, 0], wait=1.2),
               *catchers(-14, 30)]))


PITS_SOLUTION = """# Level {n}: jump the lava, then walk on: each cannon column is crossed between two of its shots.
at 5 down Canvas/Controls/Right
at 27 click Canvas/Controls/Jump
# The goal is reached near frame 322.
at 345 up Canvas/Controls/Right
at 350 dump
"""

PITS_LOSE = """# Level {n}, lost: stop in the first cannon's column and take its shots until nothing is left.
at 5 down Canvas/Controls/Right
at 27 click Canvas/Controls/Jump
at 146 up Canvas/Controls/Right
at 700 dump
"""


def rapid_level(index):
    """`fire1` batteries behind the lane fire across it twice a second: a low stream to jump, a high
    one to walk under, and a low one again."""
    battery_z = 14
    low, high = 0.55, 2.65
    # Turned so the up axis points along -z, toward the camera.
    toward_camera = [-90, 0, 0]
    return with_templates(m.level("Level %d: rapid fire" % index, [0.22, 0.36, 0.7], [0.94, 0.7, 0.58], -10, [
        m.box("Ground", "Ground", -14, 34, m.BOTTOM, 0, m.GRASS),
        m.box("Left wall", None, -15, -14, m.BOTTOM, 5, m.STONE),
        m.box("Right wall", None, 34, 35, m.BOTTOM, 7, m.STONE),
        m.goal(32, 0),
        m.hill("Hill", -6, 12), m.hill("Hill (2)", 16, 9), m.hill("Hill (3)", 30, 12)],
        extra=[cannon("Battery", "fire1", [3, low, battery_z], toward_camera, power=700),
               cannon("Battery (2)", "fire1", [15, high, battery_z], toward_camera, power=700),
               cannon("Battery (3)", "fire1", [24, low, battery_z], toward_camera, power=700, wait=0.4),
               *catchers(-14, 34)]))


RAPID_SOLUTION = """# Level {n}: jump the low stream, walk under the high one (a jump there meets it), and jump the
# last one once past the high one.
at 5 down Canvas/Controls/Right
at 68 click Canvas/Controls/Jump
at 255 click Canvas/Controls/Jump
# The goal is reached near frame 356.
at 380 up Canvas/Controls/Right
at 385 dump
"""

RAPID_LOSE = """# Level {n}, lost: walk into the first low stream and stand in it.
at 5 down Canvas/Controls/Right
at 116 up Canvas/Controls/Right
at 400 dump
"""


def aimed_level(index):
    """`Fire2` cannons whose muzzles follow the player: shots go where the player is, so keep
    moving. One watches from behind, one from overhead and one from ahead."""
    return with_templates(m.level("Level %d: eyes on you" % index, [0.16, 0.24, 0.5], [0.86, 0.56, 0.5], -10, [
        m.box("Ground", "Ground", -14, 6, m.BOTTOM, 0, m.GRASS),
        m.lava(6, 9),
        m.box("Ground (2)", "Ground2", 9, 34, m.BOTTOM, 0, m.GRASS2),
        m.box("Left wall", None, -15, -14, m.BOTTOM, 5, m.STONE),
        m.box("Right wall", None, 34, 35, m.BOTTOM, 7, m.STONE),
        m.goal(31, 0),
        tower("Tower", -12, 6), tower("Tower (2)", 12, 9), tower("Tower (3)", 30, 8),
        m.hill("Hill", -4, 13), m.hill("Hill (2)", 22, 11)],
        extra=[cannon("Watcher", "Fire2", [-12, 7, 2.5], [0, 90, 0], power=600, aim=("Cannontreger", "player")),
               cannon("Watcher (2)", "Fire2", [12, 10, 2.5], [0, 90, 0], power=600, wait=1.7,
                      aim=("Look", "player")),
               cannon("Watcher (3)", "Fire2", [30, 9, 2.5], [0, -90, 0], power=500, wait=2,
                      aim=("Cannontreger", "player")),
               *catchers(-14, 34)]))


AIMED_SOLUTION = """# Level {n}: never stop: every shot goes where the player was. Jump the lava on the way.
at 5 down Canvas/Controls/Right
at 100 click Canvas/Controls/Jump
# The goal is reached near frame 357.
at 380 up Canvas/Controls/Right
at 385 dump
"""

AIMED_LOSE = """# Level {n}, lost: stand still at the start, where the watcher behind has its aim.
at 400 dump
"""


def trap_level(index):
    """Two launcher traps the player cannot help setting off: the first fires a dart across the
    lane where the player is about to be (jump it), the second drops one from above just ahead
    (stop and let it pass)."""
    return with_templates(m.level("Level %d: the trap" % index, [0.28, 0.44, 0.66], [0.9, 0.76, 0.66], -10, [
        m.box("Ground", "Ground", -14, 30, m.BOTTOM, 0, m.GRASS),
        m.box("Left wall", None, -15, -14, m.BOTTOM, 5, m.STONE),
        m.box("Right wall", None, 30, 31, m.BOTTOM, 7, m.STONE),
        m.goal(28, 0),
        tower("Post", 8, 0.2, z=6),
        m.hill("Hill", -5, 12), m.hill("Hill (2)", 18, 13)],
        # Forward along -z (toward the camera) from behind the lane; then straight down from above.
        extra=[*trap("Trap", 5, 7, [8, 0.6, 6], [0, 180, 0]),
               *trap("Trap (2)", 10, 12, [14, 7, 0], [90, 0, 0]),
               *catchers(-14, 30)]))


TRAP_SOLUTION = """# Level {n}: the first trap fires across the lane just ahead: jump as it goes off. The second
# drops a dart ahead: stop on its plate until the dart has passed, then walk on.
at 5 down Canvas/Controls/Right
at 118 click Canvas/Controls/Jump
at 190 up Canvas/Controls/Right
at 250 down Canvas/Controls/Right
# The goal is reached near frame 400.
at 425 up Canvas/Controls/Right
at 430 dump
"""

TRAP_LOSE = """# Level {n}, lost: walk on without jumping or stopping: both darts find the player.
at 5 down Canvas/Controls/Right
at 300 dump
"""

ORDER = [(pits_level, PITS_SOLUTION, PITS_LOSE),
         (rapid_level, RAPID_SOLUTION, RAPID_LOSE),
         (aimed_level, AIMED_SOLUTION, AIMED_LOSE),
         (trap_level, TRAP_SOLUTION, TRAP_LOSE)]


def levels():
    return {name(FIRST + i) + ".json": make(FIRST + i) for i, (make, _, _) in enumerate(ORDER)}


def scripts():
    """The solution and the losing script of each level, by file name."""
    out = {}
    for i, (_, solution, lose) in enumerate(ORDER):
        n = FIRST + i
        out[name(n) + ".solution"] = solution.format(n=n)
        out[name(n) + ".lose"] = lose.format(n=n)
    return out
