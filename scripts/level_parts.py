"""The parts every level scene shares (player, camera, on-screen controls, labels, win panel, pause
menu, game-over screen) and the scene writer. The pieces a level source names are built from these
in level_pieces.py.
"""
import json
import re

# Each world's own paints are in level_looks.py; these are the end of the game's.
GRASS = [0.36, 0.62, 0.3]
STONE = [0.56, 0.52, 0.5]
HILL = [0.5, 0.66, 0.58]
POLE = [0.92, 0.92, 0.9]
FLAG = [0.95, 0.2, 0.25]
LAVA = [1, 0.35, 0.08]
PLAYER = [0.2, 0.45, 0.95]
SHIELD = [1, 0.78, 0.2]
KEYS_PLAYER = [0.55, 0.3, 0.9]
SPIKES = [0.85, 0.15, 0.2]

# A player who slides down a pit wall still meets the lava.
LAVA_TOP = -1.2
# Blocks reach down out of sight.
BOTTOM = -10

# Slower than the body's default speed so that a jump (8 up) covers about 11 units, not 16.
PLAYER_SPEED = 7
# The keyboard player has no ground test: any jump also works in the air.
KEYS_SPEED = 6
KEYS_JUMP = 6

# The volume slider drives the audio source of the object with this exact name: low line, Arabic sad,
# two low lines, space, "(1)".
MUSIC_SOURCE = "_\u0635__ (1)"
MUSIC_VOLUME = 0.6
# Heard whenever a projectile, an enemy or spikes meet the player.
HIT_SOUND = {"clip": "hit", "playOnAwake": False, "playOnEnter": True, "enterTag": "Enemy"}
# Heard when the player is removed, whatever took its last health (a child, since the player's own
# source is the hit). Last among the player's children: only objects without physics come after it,
# so the replays stay as they were.
DEATH_SOUND = {"name": "Death sound", "audio": {"clip": "death", "playOnAwake": False, "playOnDestroy": True}}


# How far the ground's tagged collider keeps inside a block's sides: more than the distance at which
# contacts begin, so touching a side sets no ground flag.
WALL_CLEARANCE = 0.05


def box(name, tag, x0, x1, y0, y1, color):
    """A solid block from (x0, y0) to (x1, y1), 4 deep. Walkable neighbours alternate "Ground" and
    "Ground2": the ground flags are not counts, so two touching blocks of one tag would clear the flag
    when the player leaves the first one."""
    o = {"name": name}
    if tag:
        o["tag"] = tag
    o.update({"position": [(x0 + x1) / 2, (y0 + y1) / 2, 0], "scale": [x1 - x0, y1 - y0, 4],
              "shape": "box", "color": color, "collider": {"friction": 0}})
    if tag:
        # Only the top is ground: the tagged collider keeps clear of the sides, and an untagged face
        # without friction takes the sides, so a player pushing into a wall slides down it and cannot
        # jump off it again and again to climb it.
        o["collider"] = {"size": [1 - 2 * WALL_CLEARANCE / (x1 - x0), 1, 1]}
        o["children"] = [{"name": "Face", "collider": {"friction": 0}}]
    return o


# As tall as the flag with its knob: a jump that carries the player past the flag still wins.
GOAL_SIZE = [1.2, 4.3, 2]
GOLD = [1, 0.78, 0.18]


def goal(x, floor):
    """The goal volume, not drawn itself: a flag on a tall pole standing on a gold plate, with a gold
    knob on top, so players can tell from afar what to reach (drawn only, no colliders)."""
    def piece(name, shape, centre, size, color):
        # Children take the volume's scale: world sizes and offsets are given, local ones written. A
        # cylinder of scale 1 is 2 high.
        size = [size[0], size[1] / 2, size[2]] if shape == "cylinder" else size
        return {"name": name, "position": [centre[i] / GOAL_SIZE[i] for i in range(3)],
                "scale": [size[i] / GOAL_SIZE[i] for i in range(3)], "shape": shape, "color": color}
    bottom = -GOAL_SIZE[1] / 2
    return {"name": "Goal", "tag": "Win", "position": [x, floor + GOAL_SIZE[1] / 2, 0], "scale": GOAL_SIZE,
            "collider": {"trigger": True}, "children": [
                piece("Plate", "cylinder", [0, bottom + 0.06, 0], [1.6, 0.12, 1.6], GOLD),
                piece("Pole", "cylinder", [0, bottom + 2, 0], [0.14, 4, 0.14], POLE),
                piece("Knob", "sphere", [0, bottom + 4.1, 0], [0.34, 0.34, 0.34], GOLD),
                piece("Flag", "box", [0.72, bottom + 3.5, 0], [1.3, 0.8, 0.06], FLAG)]}


def lava(x0, x1):
    """The floor of a pit: falling in costs ten bonus points, then ten health."""
    return {"name": "Lava", "tag": "boom", "position": [(x0 + x1) / 2, (BOTTOM + LAVA_TOP) / 2, 0],
            "scale": [x1 - x0, LAVA_TOP - BOTTOM, 4],
            "shape": "box", "color": LAVA, "collider": {"trigger": True}}


def hill(name, x, size, color=HILL):
    """Scenery behind the level, without a collider."""
    return {"name": name, "position": [x, -size * 0.35, 16], "scale": [size * 1.6, size, 4], "shape": "sphere",
            "color": color}


def player(x):
    return {"name": "Player", "id": "player", "position": [x, 1.02, 0], "shape": "capsule", "color": PLAYER,
            "collider": {"shape": "capsule", "radius": 0.5, "height": 2},
            "body": {"mass": 1, "friction": 0, "lockPosition": [False, False, True],
                     "lockRotation": [True, True, True]},
            "audio": HIT_SOUND,
            "behaviours": [
                {"type": "Movement", "Speed": PLAYER_SPEED, "Health": "@health", "HPP": "@plus",
                 "GameOver": "@gameover", "AM": "@shield"},
                {"type": "YouWinText", "GWY": "@winpanel"},
                # A hit costs the win its medal.
                {"type": "HitWatch"}],
            "children": [
                {"name": "Shield", "id": "shield", "position": [0, 1.45, 0], "scale": [0.45, 0.45, 0.45],
                 "shape": "sphere", "color": SHIELD},
                DEATH_SOUND]}


def keyboard_player(x):
    """The keyboard player: steered by the axis "Horizontal" and the button "Jump" (arrows or A/D,
    Space, a gamepad), no ground test, a float health of 300 worn down by "Enemy" volumes."""
    return {"name": "Player", "id": "player", "position": [x, 1.02, 0], "shape": "capsule", "color": KEYS_PLAYER,
            "collider": {"shape": "capsule", "radius": 0.5, "height": 2},
            "body": {"mass": 1, "friction": 0, "lockPosition": [False, False, True],
                     "lockRotation": [True, True, True]},
            "audio": HIT_SOUND,
            "behaviours": [
                {"type": "movePc", "speed": KEYS_SPEED, "jump": KEYS_JUMP, "ht": "@health"},
                {"type": "YouWinText", "GWY": "@winpanel"},
                {"type": "HitWatch"}],
            "children": [DEATH_SOUND]}


def spikes(name, x0, x1, floor):
    """A low row of spikes on the floor: each entry costs the keyboard player one point of health."""
    return {"name": name, "tag": "Enemy", "position": [(x0 + x1) / 2, floor + 0.3, 0], "scale": [x1 - x0, 0.6, 2],
            "shape": "box", "color": SPIKES, "collider": {"trigger": True}}


def hints(lines, linger):
    """Hint labels shown as the level starts and hidden a moment after the player first acts. The
    line with "move": True also goes at once when the right-arrow key is held."""
    children = []
    for i, (text, removed_by_arrow) in enumerate(lines):
        o = label("Hint %d" % (i + 1), "hint%d" % (i + 1), [0.5, 0], [0, HINTS_TOP + 56 * i], [1100, 52], 36, text,
                  color=[1, 1, 1], portrait=upright_line(i))
        if removed_by_arrow:
            o["behaviours"] = [{"type": "move"}]
        children.append(o)
    return [{"name": "Hints", "id": "hints", "children": children},
            {"name": "Tutor", "behaviours": [
                {"type": "Lea"}, {"type": "Hints", "hints": "@hints", "player": "@player", "linger": linger}]}]


# Hint lines start under the HUD's top row (and, upright, under the advert button below it); upright,
# each has room for two lines of text.
HINTS_TOP = 200


def upright_line(i):
    return {"offset": [0, 330 + 104 * i], "size": [680, 96]}


def on_player(call, **arg):
    return dict({"target": "@player", "call": call}, **arg)


def button(name, anchor, offset, size, font, text, sound="click", **bindings):
    ui = {"type": "button", "anchor": anchor, "offset": offset, "size": size, "fontSize": font, "text": text}
    if sound:
        ui["sound"] = sound
    ui.update(bindings)
    return {"name": name, "ui": ui}


def label(name, ident, anchor, offset, size, font, text, **extra):
    ui = {"type": "label", "anchor": anchor, "offset": offset, "size": size, "fontSize": font, "text": text}
    ui.update(extra)
    return {"name": name, "id": ident, "ui": ui}


def canvas(keyboard=False):
    # Thumb-sized controls in the bottom corners, held down to move, as on a phone; on a desktop the
    # arrow keys (or A/D and Space) work the same buttons. The keyboard player reads the keys itself
    # and has one label of its own.
    labels = [label("Health", "health", [0, 0], [130, 36], [240, 44], 32, "Hleath:300")] if keyboard else [
        label("Health", "health", [0, 0], [130, 36], [240, 44], 32, "Health :3"),
        label("Plus", "plus", [0, 0], [130, 82], [240, 44], 32, "Plus :0")]
    controls = [] if keyboard else [
        {"name": "Controls", "id": "controls", "children": [
            button("Left", [0, 1], [100, -100], [128, 128], 56, "<", sound=None,
                   onPress=on_player("Movement.AllowMovementt", arg=True),
                   onRelease=on_player("Movement.dontAllowMovement"), keys=["Left", "A"]),
            button("Right", [0, 1], [248, -100], [128, 128], 56, ">", sound=None,
                   onPress=on_player("Movement.AllowMovementt", arg=False),
                   onRelease=on_player("Movement.dontAllowMovement"), keys=["Right", "D"]),
            button("Jump", [1, 1], [-110, -100], [150, 128], 40, "Jump", sound="jump",
                   onClick=on_player("Movement.Jump"),
                   keys=["Space", "Up", "W"])]}]
    return {"name": "Canvas", "children": [
        *labels,
        # The player's own "GameOver" line; the game-over screen says it for it, so it is not drawn.
        dict(label("GameOver", "gameover", [0.5, 0.4], [0, 0], [520, 96], 72, "", color=[0.9, 0.15, 0.15]),
             active=False),
        {"name": "Restart", "id": "restart", "behaviours": [{"type": "restart"}],
         "ui": {"type": "button", "anchor": [1, 0], "offset": [-110, 50], "size": [180, 64], "fontSize": 28,
                "text": "Restart", "onClick": {"target": "@restart", "call": "restart.reestart"},
                "sound": "click"}},
        *controls,
        {"name": "WinPanel", "id": "winpanel", "active": False,
         # A burst of confetti and a popping title as it appears (drawn only).
         "ui": {"type": "panel", "anchor": [0.5, 0.5], "size": [560, 440], "color": [0.08, 0.1, 0.18, 0.9],
                "celebrate": True},
         # Heard when the panel is shown.
         "audio": {"clip": "win"},
         "children": [
             {"name": "You win", "ui": {"type": "label", "anchor": [0.5, 0.5], "offset": [0, -150],
                                        "size": [440, 80], "fontSize": 60, "text": "You win!",
                                        "color": [1, 0.85, 0.3], "celebrate": True}},
             # What the win was worth; WinRecord on the level's controller writes them.
             *[label(name, ident, [0.5, 0.5], [0, y], [480, 36], 28, "", color=colour)
               for name, ident, y, colour in (("Time", "wintime", -80, [1, 1, 1]),
                                              ("Best", "winbest", -42, [0.85, 0.9, 1]),
                                              ("Par", "winpar", -4, [0.85, 0.9, 1]),
                                              ("Medal", "winmedal", 34, [1, 0.85, 0.3]))],
             button("Next", [0.5, 0.5], [-125, 140], [220, 80], 34, "Next",
                    onClick=on_player("YouWinText.Next")),
             button("Main menu", [0.5, 0.5], [125, 140], [220, 80], 34, "Main menu",
                    onClick=on_player("YouWinText.Quit"))]},
        # After the existing objects, so their object ids stay; beside Restart, clear of the pause
        # button in the middle. The button carries the ads manager: a finished advert removes both,
        # one reward per visit of the level.
        {"name": "Watch ad", "id": "ads", "behaviours": [{"type": "AdsManager"}],
         # Heard as the reward removes the button.
         "audio": {"clip": "reward", "playOnAwake": False, "playOnDestroy": True},
         # Upright, the top row has no room for it: it goes under Restart.
         "ui": {"type": "button", "anchor": [1, 0], "offset": [-390, 50], "size": [300, 64], "fontSize": 28,
                "portrait": {"offset": [-170, 200]},
                "text": "watch an ad: +2",
                "onClick": {"target": "@ads", "call": "AdsManager.showad", "arg": "rewardedVideo"},
                "sound": "click"}}]}


def pause_menu():
    """Escape, the phone's back key and the on-screen pause button open the panel; a game sent to the
    background comes back behind it. Drawn over the canvas, whose Restart it shares."""
    menu = {"target": "@pausemenu"}
    return {"name": "PauseMenu", "id": "pausemenu", "behaviours": [{"type": "Menu", "menu": "@pausepanel"}],
            "children": [
        # Taps Escape, which the pause menu reads: one press pauses, the next resumes. As tall as
        # its neighbours and level with them.
        button("Pause", [0.5, 0], [0, 50], [140, 64], 28, "Pause", tapKey="Escape"),
        # Rows a hundred reference pixels apart with a sixth of that between them, so the panel
        # scaled to a small screen keeps its controls a finger's size and apart.
        {"name": "PausePanel", "id": "pausepanel", "active": False,
         "ui": {"type": "panel", "anchor": [0.5, 0.5], "size": [600, 520], "color": [0.06, 0.08, 0.14, 1],
                "backgroundKey": "Escape"},
         "children": [
             label("Paused", "pausedlabel", [0.5, 0.5], [0, -205], [440, 64], 50, "Paused",
                   color=[0.85, 0.9, 1]),
             button("Resume", [0.5, 0.5], [-140, -115], [260, 84], 34, "Resume",
                    onClick=dict(menu, call="Menu.Resume")),
             button("Restart", [0.5, 0.5], [140, -115], [260, 84], 34, "Restart",
                    onClick={"target": "@restart", "call": "restart.reestart"}),
             button("Main menu", [0.5, 0.5], [-140, -15], [260, 84], 34, "Main menu",
                    onClick=dict(menu, call="Menu.Quie")),
             button("Sound test", [0.5, 0.5], [140, -15], [260, 84], 34, "Sound test",
                    onClick={"call": "SonudManger.PlaySound", "arg": "Cannons"}),
             label("Volume label", "volumelabel", [0.5, 0.5], [-205, 85], [150, 64], 30, "Volume"),
             {"name": "Volume", "behaviours": [{"type": "ar"}],
              "ui": {"type": "slider", "anchor": [0.5, 0.5], "offset": [75, 85], "size": [370, 64],
                     "min": 0, "max": 1, "value": MUSIC_VOLUME}},
             # Says what a press does next, from the global pause itself: muted, it reads "Unmute".
             button("Mute", [0.5, 0.5], [0, 185], [260, 84], 34, "Mute", onClick={"call": "ar.mute"},
                    mutedText="Unmute")]}]}


def game_over_screen(keyboard=False):
    """Shown once the player is gone: the level can be tried again or left for the main menu
    (YouWinText.Quit, as the win panel leaves: time scale back to 1, no bonus carried). The
    on-screen controls go with the player."""
    watch = {"type": "GameOverScreen", "player": "@player", "panel": "@gameoverpanel"}
    if not keyboard:
        watch["controls"] = "@controls"
    return {"name": "GameOverScreen", "id": "gameoverscreen", "behaviours": [watch, {"type": "YouWinText"}],
            "children": [
        {"name": "Panel", "id": "gameoverpanel", "active": False,
         "ui": {"type": "panel", "anchor": [0.5, 0.5], "size": [560, 320], "color": [0.16, 0.05, 0.07, 0.92]},
         "children": [
             label("Title", "gameovertitle", [0.5, 0.5], [0, -85], [440, 80], 64, "Game over",
                   color=[1, 0.3, 0.3]),
             label("Reason", "gameoverreason", [0.5, 0.5], [0, -20], [440, 40], 28, "Out of health",
                   color=[0.95, 0.85, 0.85]),
             button("Restart", [0.5, 0.5], [-125, 75], [220, 80], 34, "Restart",
                    onClick={"target": "@restart", "call": "restart.reestart"}),
             button("Main menu", [0.5, 0.5], [125, 75], [220, 80], 34, "Main menu",
                    onClick={"target": "@gameoverscreen", "call": "YouWinText.Quit"})]}]}


def music(clip):
    return {"name": MUSIC_SOURCE, "audio": {"clip": clip, "volume": MUSIC_VOLUME, "loop": True}}


def sound_manager(x):
    """The shared cannon sound, played from the middle of the level in front of it, where the camera
    passes."""
    return {"name": "SoundManager", "position": [x, 4, -14], "audio": {"playOnAwake": False},
            "behaviours": [{"type": "SonudManger"}]}


MUSIC_LOOPS = 4


def default_music(name):
    """Level N plays loop N, the four loops taking turns."""
    number = re.match(r"Level (\d+)", name)
    return "music%02d" % ((int(number.group(1)) - 1) % MUSIC_LOOPS + 1 if number else 1)


def level(name, sky_top, sky_bottom, start_x, world, keyboard=False, extra=(), music_clip=None):
    """A level scene. Objects in `extra` come after everything else, and the pause menu, the music and
    the sound manager after them, so adding them kept the creation order (and so the replay) of what
    was there before."""
    goal_x = next(o["position"][0] for o in world if o.get("tag") == "Win")
    if music_clip is None:
        music_clip = default_music(name)
    return {"format": 1, "name": name, "sky": {"top": sky_top, "bottom": sky_bottom}, "objects": [
        # make_levels.py gives WinRecord the level's par from its solution.
        {"name": "Level", "behaviours": [{"type": "LevelCotrol"},
                                         {"type": "WinRecord", "TimeText": "@wintime", "BestText": "@winbest",
                                          "ParText": "@winpar", "MedalText": "@winmedal"}]},
        # Above and in front of the player; the camera keeps this offset for the whole level.
        {"name": "Main Camera", "position": [start_x, 4, -14], "rotation": [8, 0, 0], "camera": {},
         "behaviours": [{"type": "camera", "Player": "@player"}]},
        *world,
        keyboard_player(start_x) if keyboard else player(start_x),
        canvas(keyboard),
        *extra,
        pause_menu(),
        music(music_clip),
        sound_manager((start_x + goal_x) / 2),
        game_over_screen(keyboard)]}


def tidy(v):
    """Whole floats print as integers, rounded so sums like 0.1 + 0.2 do not leak into the files."""
    if isinstance(v, float):
        v = round(v, 4)
        return int(v) if v.is_integer() else v
    if isinstance(v, dict):
        return {k: tidy(x) for k, x in v.items()}
    if isinstance(v, list):
        return [tidy(x) for x in v]
    return v


def end_scene():
    """The scene after the last level, which its win panel's Next leads to: the end of the game, with
    a way back to the main menu (YouWinText.Quit, which also sets the time scale back and clears the
    bonus, as leaving a level does)."""
    return {"format": 1, "name": "The end", "sky": {"top": [0.1, 0.12, 0.3], "bottom": [0.95, 0.62, 0.4]},
            "objects": [
                {"name": "Main Camera", "position": [0, 3, -12], "rotation": [5, 0, 0], "camera": {}},
                {"name": "Ground", "position": [0, -1, 0], "scale": [24, 0.5, 12], "shape": "box",
                 "color": GRASS},
                {"name": "Flag pole", "position": [0, 1, -2], "scale": [0.12, 3.5, 0.12], "shape": "cylinder",
                 "color": POLE},
                {"name": "Flag", "position": [0.55, 2.3, -2], "scale": [1, 0.55, 0.05], "shape": "box",
                 "color": FLAG},
                {"name": "Canvas", "id": "end", "behaviours": [{"type": "YouWinText"}], "children": [
                    # Above the flag pole's top, which stands in the middle of the view.
                    label("Title", "title", [0.5, 0.15], [0, 0], [900, 110], 72, "The end!",
                          color=[1, 0.85, 0.3], celebrate=True),
                    label("Thanks", "thanks", [0.5, 0.15], [0, 95], [900, 60], 34,
                          "Every level is done. Thanks for playing!",
                          portrait={"offset": [0, 130], "size": [680, 110]}),
                    button("Main menu", [0.5, 0.7], [0, 0], [300, 90], 36, "Main menu",
                           onClick={"target": "@end", "call": "YouWinText.Quit"})]}]}


def write_json(v, indent=0):
    """JSON with anything short on one line, so a scene reads object by object."""
    pad = "  " * indent
    flat = json.dumps(v, ensure_ascii=False)
    nested = isinstance(v, (dict, list)) and any(isinstance(x, (dict, list))
                                                 for x in (v.values() if isinstance(v, dict) else v))
    if len(flat) + len(pad) <= 112 or not nested:
        return flat
    if isinstance(v, dict):
        items = ["%s  %s: %s" % (pad, json.dumps(k), write_json(x, indent + 1)) for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    items = [pad + "  " + write_json(x, indent + 1) for x in v]
    return "[\n" + ",\n".join(items) + "\n" + pad + "]"


def with_title(scene):
    """The level's name on screen as it starts, gone with the hints once the player has acted: a
    line under the level's hints, or a hints group of its own after everything else (so the
    objects that were there keep their order, and the replays theirs)."""
    group = next((o for o in scene["objects"] if o["name"] == "Hints"), None)
    # Under the hint lines, clear of the pause button above them.
    lines = len(group["children"]) if group else 0
    title = label("Title", "title", [0.5, 0], [0, HINTS_TOP + 56 * lines], [760, 56], 44, scene["name"],
                  color=[1, 0.9, 0.45], portrait=upright_line(lines))
    if group:
        group["children"].append(title)
    else:
        group, tutor = hints([], linger=2.5)
        group["children"].append(title)
        scene["objects"] += [group, tutor]
    return scene
