#include "engine/input/script_player.h"

#include "engine/core/engine.h"

namespace barrage {

FrameRequests ScriptPlayer::feed(Engine& engine, std::uint64_t frame) {
    FrameRequests requests;
    InputState& input = engine.input();
    while (next_ < script_.actions.size() && script_.actions[next_].frame <= frame) {
        const ScriptAction& a = script_.actions[next_++];
        using K = ScriptAction::Kind;
        switch (a.kind) {
            case K::Press: input.tapKey(a.key); break;
            case K::Hold: input.setKey(a.key, true); break;
            case K::Release: input.setKey(a.key, false); break;
            case K::Axis: input.setScriptedAxis(a.value); break;
            case K::Click: engine.queueUiAction({UiAction::Kind::Click, a.text, 0, a.line}); break;
            case K::Down: engine.queueUiAction({UiAction::Kind::Down, a.text, 0, a.line}); break;
            case K::Up: engine.queueUiAction({UiAction::Kind::Up, a.text, 0, a.line}); break;
            case K::Slide: engine.queueUiAction({UiAction::Kind::Slide, a.text, a.value, a.line}); break;
            case K::Ad:
                if (auto outcome = parseAdOutcome(a.text)) engine.queueAdOutcome(*outcome);
                requests.adOutcomes.push_back(a.text);
                break;
            case K::Dump: requests.dump = true; break;
            case K::Quit: requests.quit = true; break;
        }
    }
    return requests;
}

}  // namespace barrage
