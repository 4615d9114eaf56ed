/*
 * Turns finger events into UI events that wait in a queue until their frame is due. down, motion
 * and up append to the queue; take hands over what is due, keeps the held list in step and only
 * then counts the frame. One finger can hold a button and drag a grid at once, so fingers_ and
 * drags_ are separate lists tied by the finger's id.
 */
#include "engine/window/touch_buttons.h"

#include <algorithm>
#include <cmath>

namespace barrage {

const UiTarget* TouchButtons::hit(float x, float y) const {
    for (const UiTarget& t : targets_)
        if (x >= t.rect.x && x < t.rect.x + t.rect.w && y >= t.rect.y && y < t.rect.y + t.rect.h) return &t;
    return nullptr;
}

std::vector<TouchButtons::Finger>::iterator TouchButtons::findFinger(std::int64_t id) {
    return std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; });
}

bool TouchButtons::dragged(std::int64_t finger) const {
    return std::any_of(drags_.begin(), drags_.end(),
                       [&](const Drag& d) { return d.finger == finger && d.dragging; });
}

void TouchButtons::motion(std::int64_t finger, float, float y) {
    for (Drag& d : drags_) {
        if (d.finger != finger) continue;
        if (!d.dragging && std::abs(y - d.startY) > dragPx_) d.dragging = true;
        if (d.dragging && y != d.lastY) {
            // Content follows the finger: moving up from y 300 to 285 gives +15. lastY still
            // equals startY when the drag begins, so the first scroll includes the distance spent
            // passing the threshold.
            queue({UiEvent::Kind::Scroll, d.grid, d.lastY - y}, frame_);
            d.lastY = y;
        }
    }
}

const UiTarget* TouchButtons::down(std::int64_t finger, float x, float y) {
    auto same = findFinger(finger);
    if (same != fingers_.end()) lift(same, nullptr);  // its lift never came
    std::erase_if(drags_, [&](const Drag& d) { return d.finger == finger; });
    // Areas come innermost last, so walking backwards finds the innermost grid under the finger
    // first and drags only that one.
    for (auto area = scrollAreas_.rbegin(); area != scrollAreas_.rend(); ++area) {
        const PixelRect& r = area->rect;
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
            drags_.push_back({finger, area->widget, y, y, false});
            break;
        }
    }
    const UiTarget* target = hit(x, y);
    if (target == nullptr || target->kind != UiTarget::Kind::Button) return target;
    // A second finger on a held button adds nothing: its lift must not stop the first one's hold.
    const auto holds = [&](const Finger& f) { return f.widget == target->widget; };
    if (std::any_of(fingers_.begin(), fingers_.end(), holds)) return target;
    queue({UiEvent::Kind::Press, target->widget, 0}, frame_);
    // The press may be due later than frame_ when earlier events still wait, so its real due frame
    // is kept for lift to count from.
    fingers_.push_back({finger, target->widget, queue_.back().frame});
    return target;
}

void TouchButtons::up(std::int64_t finger, float x, float y) {
    auto it = findFinger(finger);
    // dragged has to be asked before the drags are erased, or a scroll could end in a click.
    if (it != fingers_.end()) lift(it, dragged(finger) ? nullptr : hit(x, y));
    std::erase_if(drags_, [&](const Drag& d) { return d.finger == finger; });
}

void TouchButtons::liftAll() {
    while (!fingers_.empty()) lift(fingers_.begin(), nullptr);
    drags_.clear();
}

void TouchButtons::lift(std::vector<Finger>::iterator finger, const UiTarget* over) {
    // A press due in frame 5 puts the release at 6 at the earliest; for a lift in frame 9, queue
    // raises that to 9.
    const std::uint64_t after = finger->pressFrame + 1;
    queue({UiEvent::Kind::Release, finger->widget, 0}, after);
    if (over != nullptr && over->kind == UiTarget::Kind::Button && over->widget == finger->widget)
        queue({UiEvent::Kind::Click, finger->widget, 0}, after);
    fingers_.erase(finger);
}

void TouchButtons::queue(UiEvent event, std::uint64_t notBefore) {
    // Never before an event queued earlier, so every finger's events keep their order.
    std::uint64_t due = std::max(frame_, notBefore);
    // Due frames never fall along the queue, which lets take stop at the first event that is not
    // due.
    if (!queue_.empty()) due = std::max(due, queue_.back().frame);
    queue_.push_back({event, due});
}

void TouchButtons::take(std::vector<UiEvent>& events) {
    for (; !queue_.empty() && queue_.front().frame <= frame_; queue_.pop_front()) {
        const UiEvent& e = queue_.front().event;
        events.push_back(e);
        if (e.kind == UiEvent::Kind::Press) {
            held_.push_back(e.widget);
        } else if (e.kind == UiEvent::Kind::Release) {
            if (auto it = std::find(held_.begin(), held_.end(), e.widget); it != held_.end()) held_.erase(it);
        }
    }
    ++frame_;
}

}  // namespace barrage
