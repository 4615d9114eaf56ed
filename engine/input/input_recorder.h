#pragma once
// Writes what a player does in a window as an input script, so a session can be replayed
// headless: each frame's time, key changes, the gamepad stick, UI controls by object path and
// ad outcomes.
#include <cstdint>
#include <string>

#include "engine/input/frame_input.h"
#include "engine/input/input_script.h"

namespace barrage {

class InputRecorder {
public:
    // A frame's input as it goes into the engine: its time, keys, stick, UI actions and ad
    // outcomes. Pointer events name widgets, so the window records them through control().
    void frame(std::uint64_t frame, const FrameInput& in);
    void control(std::uint64_t frame, ScriptAction::Kind kind, const std::string& path, float value = 0);
    const InputScript& script() const { return script_; }

private:
    ScriptAction& add(std::uint64_t frame, ScriptAction::Kind kind);

    InputScript script_;
    float stick_ = 0;
};

}  // namespace barrage
