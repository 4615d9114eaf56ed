#pragma once
// A run with no window: a fixed frame time (or the frame times a recording gives), so a run is a
// pure function of its scene, its input script and its starting preference store.
#include <cstdint>
#include <optional>
#include <ostream>

#include "engine/input/script_player.h"

namespace barrage {

class Engine;

struct HeadlessRun {
    ScriptPlayer* script = nullptr;  // may be null
    // None: until the script ends (or quit), at least one frame; 0 runs none (only the last dump).
    std::optional<std::uint64_t> frames;
    float frameTime = FrameInput::kHeadlessFrameTime;  // for frames the script gives no time
    std::ostream* dump = nullptr;  // one line per dump action, and one after the last frame
};

// Returns the number of frames run.
std::uint64_t runHeadless(Engine& engine, const HeadlessRun& run);
// One frame as a headless run plays it: the script's actions (and recorded time) of this frame,
// then the frame. Tools
// that drive the engine frame by frame (the solver) use it so their runs replay exactly.
FrameRequests runHeadlessFrame(Engine& engine, ScriptPlayer* script, float frameTime);

}  // namespace barrage
