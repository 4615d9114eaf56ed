#pragma once
// Input scripts (also the replay format): one action a line, `at FRAME ACTION`; `#` starts a
// comment. Actions: press KEY, hold KEY, release KEY, axis NAME VALUE, click PATH, down PATH,
// up PATH, slide PATH VALUE, ad finish|skip|fail, dt SECONDS, background, dump, quit. PATH is an object path
// (names from the root joined by '/'), the rest of the line, so names may hold spaces. A '#' starts
// a comment only at the start of a line or after a blank, so "Menu/Level#2" is a path.
// `dt SECONDS` is the real time the frame stands for (0 to 1, at most one a frame), as a recording
// of a window run writes it for every frame in the shortest form that reads back as the same
// float; frames without one run at the runner's own frame time. `background`: the game went to
// the background before the frame (held keys let go, a level's pause panel opens).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace barrage {

// The last frame a script or --frames may name: over 19 days at 60 frames a second. Anything larger
// is a typing slip or an attack, and would run all but forever.
constexpr std::uint64_t kMaxFrame = 100'000'000;

struct ScriptAction {
    enum class Kind : std::uint8_t {
        Press,
        Hold,
        Release,
        Axis,
        Click,
        Down,
        Up,
        Slide,
        Ad,
        FrameTime,
        Background,
        Dump,
        Quit
    };
    std::uint64_t frame = 0;
    Kind kind = Kind::Dump;
    Key key = Key::Count;  // press, hold, release
    std::string text;      // axis name, object path, ad outcome
    float value = 0;       // axis, slide, frame time
    int line = 0;
};

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest frame time a script may give: a frame is never a second long, so more is a fault.
inline constexpr float kMaxScriptFrameTime = 1.0f;

struct InputScript {
    std::vector<ScriptAction> actions;  // in frame order, file order within a frame

    // Throws ScriptError "NAME:LINE: what is wrong" for the first bad line.
    static InputScript parse(std::string_view text, const std::string& name);
    static InputScript load(const std::string& path);  // also ScriptError when unreadable
    std::string toText() const;                        // the same format, for --record
};

// Key names as scripts write them: Escape, Left, Right, Up, Down, Space, Enter, F3, F12, A..Z.
bool parseKey(std::string_view name, Key& out);
const char* keyName(Key key);

}  // namespace barrage
