/*
 * Turns frame inputs into script actions, appended in the order of the calls. frame() writes the
 * frame time first, then the background mark, input changes, UI actions and ad outcomes, while
 * control() appends a single UI action by its path. Nothing here sorts, so callers must pass frame
 * numbers that do not go down, or InputScript::parse will refuse the saved text.
 */
#include "engine/input/input_recorder.h"

namespace barrage {

// The reference points into the actions vector and holds only until the next add, which may move
// the elements.
ScriptAction& InputRecorder::add(std::uint64_t frame, ScriptAction::Kind kind) {
    ScriptAction& a = script_.actions.emplace_back();
    a.frame = frame;
    a.kind = kind;
    return a;
}

void InputRecorder::frame(std::uint64_t frame, const FrameInput& in) {
    using K = ScriptAction::Kind;
    add(frame, K::FrameTime).value = in.dt;
    if (in.background) add(frame, K::Background);
    for (const InputChange& c : in.input) {
        switch (c.kind) {
            case InputChange::Kind::Hold: add(frame, K::Hold).key = c.key; break;
            case InputChange::Kind::Release: add(frame, K::Release).key = c.key; break;
            case InputChange::Kind::Tap: add(frame, K::Press).key = c.key; break;
            // Scripts have one axis: the stick reads back as it, and only its changes are news.
            case InputChange::Kind::Stick:
            case InputChange::Kind::ScriptedAxis: {
                // stick_ starts at 0, so the values 0, 0.5, 0.5, 0 record two actions: 0.5 and 0.
                if (c.value == stick_) break;
                stick_ = c.value;
                ScriptAction& a = add(frame, K::Axis);
                a.text = "Horizontal";
                a.value = c.value;
                break;
            }
            case InputChange::Kind::PadJump: break;  // no script action: the pad's jump is not replayed
        }
    }
    for (const UiAction& u : in.uiActions) {
        const K kind = u.kind == UiAction::Kind::Click  ? K::Click
                       : u.kind == UiAction::Kind::Down ? K::Down
                       : u.kind == UiAction::Kind::Up   ? K::Up
                                                        : K::Slide;
        control(frame, kind, u.path, u.value);
    }
    for (AdOutcome o : in.adOutcomes) add(frame, K::Ad).text = adOutcomeName(o);
}

void InputRecorder::control(std::uint64_t frame, ScriptAction::Kind kind, const std::string& path,
                            float value) {
    ScriptAction& a = add(frame, kind);
    a.text = path;
    a.value = value;
}

}  // namespace barrage
