#include "engine/input/input_state.h"

#include <algorithm>
#include <cmath>

#include "engine/input/frame_input.h"

namespace barrage {

namespace {

constexpr float kSensitivity = 3;  // units a second toward a non-zero target
constexpr float kGravity = 3;      // units a second back to 0 when let go
// Steps of 1/60 s add up to a hair under 1 in float; that close counts as there.
constexpr float kArrived = 1e-5f;

float clampUnit(float x) { return std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f; }

float moveTowards(float current, float target, float step) {
    if (std::fabs(target - current) <= step + kArrived) return target;
    return current + (target > current ? step : -step);
}

}  // namespace

void InputState::beginFrame() {
    down_.fill(false);
    up_.fill(false);
    jumpDown_ = false;
    for (std::size_t i = 0; i < kKeys; ++i) {
        if (!tapped_[i]) continue;
        tapped_[i] = false;
        if (held_[i]) {
            held_[i] = false;
            up_[i] = true;
        }
    }
}

void InputState::setKey(Key key, bool down) {
    if (idx(key) >= kKeys) return;
    const bool jumpBefore = button("Jump");
    const std::size_t i = idx(key);
    tapped_[i] = false;  // holding after a tap in the same frame keeps the key down
    if (down && !held_[i]) down_[i] = true;
    if (!down && held_[i]) up_[i] = true;
    held_[i] = down;
    if (!jumpBefore && button("Jump")) jumpDown_ = true;
}

// Tapping a key that is already held lets it go at the start of the next frame.
void InputState::tapKey(Key key) {
    if (idx(key) >= kKeys) return;
    setKey(key, true);
    tapped_[idx(key)] = true;
}

void InputState::releaseAll() {
    for (std::size_t i = 0; i < kKeys; ++i) {
        if (held_[i]) up_[i] = true;
        held_[i] = false;
        down_[i] = false;
        tapped_[i] = false;
    }
    stickX_ = 0;
    horizontal_ = 0;
    padJump_ = false;
    jumpDown_ = false;
}

void InputState::setStickX(float x) { stickX_ = clampUnit(x); }

void InputState::setScriptedAxis(float x) { scriptedX_ = clampUnit(x); }

void InputState::setGamepadJump(bool down) {
    const bool jumpBefore = button("Jump");
    padJump_ = down;
    if (!jumpBefore && button("Jump")) jumpDown_ = true;
}

void InputState::apply(const InputChange& c) {
    using K = InputChange::Kind;
    switch (c.kind) {
        case K::Hold: setKey(c.key, true); break;
        case K::Release: setKey(c.key, false); break;
        case K::Tap: tapKey(c.key); break;
        case K::Stick: setStickX(c.value); break;
        case K::ScriptedAxis: setScriptedAxis(c.value); break;
        case K::PadJump: setGamepadJump(c.value != 0); break;
    }
}

void InputState::updateAxes(float dt) {
    const float target = axisRaw("Horizontal");
    if (target * horizontal_ < 0) horizontal_ = 0;  // a reversal snaps through 0 at once
    const float rate = target == 0 ? kGravity : kSensitivity;
    horizontal_ = moveTowards(horizontal_, target, rate * (dt > 0 ? dt : 0));
}

float InputState::axis(std::string_view name) const { return name == "Horizontal" ? horizontal_ : 0.0f; }

float InputState::axisRaw(std::string_view name) const {
    if (name != "Horizontal") return 0;
    if (scriptedX_ != 0) return scriptedX_;
    const float right = key(Key::Right) || key(Key::D) ? 1.0f : 0.0f;
    const float left = key(Key::Left) || key(Key::A) ? 1.0f : 0.0f;
    return std::clamp(right - left + stickX_, -1.0f, 1.0f);
}

bool InputState::button(std::string_view name) const {
    return name == "Jump" && (key(Key::Space) || padJump_);
}

// Down once when the button as a whole goes down: Space and the pad together still make one press.
bool InputState::buttonDown(std::string_view name) const { return name == "Jump" && jumpDown_; }

}  // namespace barrage
