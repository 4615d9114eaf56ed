#pragma once
// Everything one frame takes from outside: its time, what keys and pads did, what the pointer and
// fingers did to the controls, UI actions by path and ad outcomes. The window, input scripts and
// tests fill one and hand it to Engine::runFrame, so every run goes through the same frame.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/ad_service.h"
#include "engine/ui/ui_frame.h"
#include "engine/ui/ui_placement.h"
#include "platform/services.h"

namespace barrage {

// One change to the keys and pads, applied in the order it came.
struct InputChange {
    enum class Kind : std::uint8_t { Hold, Release, Tap, Stick, ScriptedAxis, PadJump } kind = Kind::Hold;
    Key key = Key::Count;  // hold, release, tap
    float value = 0;       // stick, scripted axis; pad jump: 1 down, 0 up
};

struct FrameInput {
    static constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

    float dt = kHeadlessFrameTime;  // real seconds this frame stands for
    std::vector<InputChange> input;
    std::vector<UiEvent> uiEvents;    // on the widgets of the last UI frame the engine filled
    std::vector<UiAction> uiActions;  // applied before uiEvents
    std::vector<AdOutcome> adOutcomes;
    // The game went to the background before this frame: whatever is held lets go (its releases
    // may never come) and a level's pause panel opens behind it.
    bool background = false;
    // The screen the UI is laid out for (the window's, each frame); headless runs keep 1280 x 720.
    std::optional<UiScreen> screen;

    // The window and scripts write through these, as they would into the input state.
    void setKey(Key key, bool down) {
        input.push_back({down ? InputChange::Kind::Hold : InputChange::Kind::Release, key});
    }
    void tapKey(Key key) { input.push_back({InputChange::Kind::Tap, key}); }
    void setStickX(float x) { input.push_back({InputChange::Kind::Stick, Key::Count, x}); }
    void setScriptedAxis(float x) { input.push_back({InputChange::Kind::ScriptedAxis, Key::Count, x}); }
    void setGamepadJump(bool down) {
        input.push_back({InputChange::Kind::PadJump, Key::Count, down ? 1.0f : 0.0f});
    }
};

}  // namespace barrage
