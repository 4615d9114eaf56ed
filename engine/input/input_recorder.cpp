#include "engine/input/input_recorder.h"

namespace barrage {

void InputRecorder::keys(std::uint64_t frame, const InputState& input) {
    for (std::size_t i = 0; i < held_.size(); ++i) {
        Key k = static_cast<Key>(i);
        bool now = input.key(k);
        if (now == held_[i]) continue;
        held_[i] = now;
        ScriptAction a;
        a.frame = frame;
        a.kind = now ? ScriptAction::Kind::Hold : ScriptAction::Kind::Release;
        a.key = k;
        script_.actions.push_back(a);
    }
    if (input.stickX() != stick_) {
        stick_ = input.stickX();
        ScriptAction a;
        a.frame = frame;
        a.kind = ScriptAction::Kind::Axis;
        a.text = "Horizontal";
        a.value = stick_;
        script_.actions.push_back(a);
    }
}

void InputRecorder::control(std::uint64_t frame, ScriptAction::Kind kind, const std::string& path, float value) {
    ScriptAction a;
    a.frame = frame;
    a.kind = kind;
    a.text = path;
    a.value = value;
    script_.actions.push_back(a);
}

}  // namespace barrage
