#pragma once
// Plays an input script into the frame inputs, one frame at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/frame_input.h"
#include "engine/input/input_script.h"

namespace barrage {

// What a frame's script lines ask of the runner rather than of the engine.
struct FrameRequests {
    bool dump = false;
    bool quit = false;
};

class ScriptPlayer {
public:
    explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}
    // Adds the actions of `frame` (keys, axes, UI actions, ad outcomes, its frame time) to `in`.
    FrameRequests feed(FrameInput& in, std::uint64_t frame);
    bool finished() const { return next_ >= script_.actions.size(); }

private:
    InputScript script_;
    std::size_t next_ = 0;
};

}  // namespace barrage
