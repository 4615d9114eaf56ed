#pragma once
// Keys, axes and buttons as the game reads them this frame. Fed from each frame's input (the
// window's events or an input script): the engine calls beginFrame() and then applies the changes.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/services.h"

namespace barrage {

struct InputChange;

class InputState {
public:
    // Pressed/released-this-frame flags are cleared; held keys stay held.
    void beginFrame();
    void setKey(Key key, bool down);
    // A tap: down now, up at the start of the next frame.
    void tapKey(Key key);
    // Every held key goes up now (and counts as released this frame); the stick, the gamepad's
    // jump and the smoothed axis go back to rest. For a game sent to the background, whose key
    // releases may never arrive.
    void releaseAll();

    // Raw targets of the axis "Horizontal" from the gamepad (-1..1); keys add their own.
    void setStickX(float x);
    // Scripted raw value of the axis "Horizontal"; overrides keys and stick until set back to 0.
    void setScriptedAxis(float x);
    void setGamepadJump(bool down);
    // One change of a frame's input (see FrameInput), as the matching call above.
    void apply(const InputChange& change);

    // Moves the smoothed axis toward its raw target over `dt` real seconds.
    void updateAxes(float dt);

    bool key(Key key) const { return held_[idx(key)]; }
    bool keyDown(Key key) const { return down_[idx(key)]; }
    bool keyUp(Key key) const { return up_[idx(key)]; }
    float axis(std::string_view name) const;
    float axisRaw(std::string_view name) const;
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    float stickX() const { return stickX_; }

private:
    static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    std::array<bool, kKeys> held_{}, down_{}, up_{}, tapped_{};
    float stickX_ = 0, scriptedX_ = 0, horizontal_ = 0;
    bool padJump_ = false, jumpDown_ = false;
};

}  // namespace barrage
