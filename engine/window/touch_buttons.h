#pragma once
// Fingers on the on-screen buttons, each finger holding its own, so a thumb on a move button and
// another on Jump both count. The mouse's rules, per finger: a press on a button, the release
// wherever the finger lifts, a click only if it lifts over the button it pressed.
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/ui/layout.h"
#include "engine/window/ui_widgets.h"

namespace barrage {

class TouchButtons {
public:
    // What fingers can hit from now on: the controls of the frame just drawn.
    void setTargets(const std::vector<UiTarget>& targets) { targets_ = targets; }
    // The grids fingers can scroll, innermost last, and how far a finger wanders before it drags.
    void setScrollAreas(const std::vector<UiTarget>& areas, float dragPx) {
        scrollAreas_ = areas;
        dragPx_ = dragPx;
    }
    // The control under (x, y) window pixels, or null. Where controls overlap the one drawn first
    // wins, as it does for the mouse.
    const UiTarget* hit(float x, float y) const;

    // Returns what the finger landed on (a slider is left to the caller).
    const UiTarget* down(std::int64_t finger, float x, float y);
    void up(std::int64_t finger, float x, float y);
    // A finger that went down in a grid and moved further than a tap scrolls it, and its lift
    // clicks nothing.
    void motion(std::int64_t finger, float x, float y);
    // Every finger lets go without a click: their lifts may never come (the app went away).
    void liftAll();

    // Appends the events due this frame, in the order they happened. A release waits for the
    // frame after its press, so a tap quicker than a frame still acts (and shows) as a press.
    void take(std::vector<UiEvent>& events);
    // Buttons pressed by a finger as of the last take, to draw them pressed.
    const std::vector<std::uint32_t>& held() const { return held_; }

private:
    struct Finger {
        std::int64_t id = 0;
        std::uint32_t widget = 0;
        std::uint64_t pressFrame = 0;
    };
    struct Queued {
        UiEvent event;
        std::uint64_t frame = 0;
    };
    struct Drag {
        std::int64_t finger = 0;
        std::uint32_t grid = 0;
        float startY = 0, lastY = 0;
        bool dragging = false;
    };
    std::vector<Finger>::iterator findFinger(std::int64_t id);
    bool dragged(std::int64_t finger) const;
    void queue(UiEvent event, std::uint64_t notBefore);
    void lift(std::vector<Finger>::iterator finger, const UiTarget* over);

    std::vector<UiTarget> targets_;
    std::vector<UiTarget> scrollAreas_;
    float dragPx_ = 12;
    std::vector<Drag> drags_;
    std::vector<Finger> fingers_;  // fingers that hold a button, at most one per button
    std::deque<Queued> queue_;
    std::uint64_t frame_ = 0;  // takes so far
    std::vector<std::uint32_t> held_;
};

}  // namespace barrage
