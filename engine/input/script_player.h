#pragma once
// Plays an input script into the engine, one frame at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/input_script.h"

namespace barrage {

class Engine;

struct FrameRequests {
    bool dump = false;
    bool quit = false;
    std::vector<std::string> adOutcomes;  // finish, skip, fail
};

class ScriptPlayer {
public:
    explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}
    // Feeds the actions of `frame` (keys, axes, UI actions) into the engine; call after the
    // input state's beginFrame and before the frame runs.
    FrameRequests feed(Engine& engine, std::uint64_t frame);
    bool finished() const { return next_ >= script_.actions.size(); }

private:
    InputScript script_;
    std::size_t next_ = 0;
};

}  // namespace barrage
