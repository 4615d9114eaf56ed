#pragma once
// Writes what a player does in a window as an input script, so a session can be replayed
// headless: key changes, the gamepad stick, and UI controls by object path.
#include <array>
#include <cstdint>
#include <string>

#include "engine/input/input_script.h"
#include "engine/input/input_state.h"

namespace barrage {

class InputRecorder {
public:
    // Call after the frame's input is in and before it runs.
    void keys(std::uint64_t frame, const InputState& input);
    void control(std::uint64_t frame, ScriptAction::Kind kind, const std::string& path, float value = 0);
    const InputScript& script() const { return script_; }

private:
    InputScript script_;
    std::array<bool, static_cast<std::size_t>(Key::Count)> held_{};
    float stick_ = 0;
};

}  // namespace barrage
