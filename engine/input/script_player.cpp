/*
 * Plays a parsed script forward through one cursor, turning the lines that are due into changes to
 * the frame's input or into requests for the runner. It relies on the actions being in frame
 * order, and it hands out each action once, so frames should be fed in rising order.
 */
#include "engine/input/script_player.h"

namespace barrage {

FrameRequests ScriptPlayer::feed(FrameInput& in, std::uint64_t frame) {
    FrameRequests requests;
    // Lines for earlier frames count as due too, or one skipped frame would block the cursor for
    // good: with lines at 3 and 5, a first feed at 5 plays both.
    while (next_ < script_.actions.size() && script_.actions[next_].frame <= frame) {
        const ScriptAction& a = script_.actions[next_++];
        using K = ScriptAction::Kind;
        switch (a.kind) {
            case K::Press: in.tapKey(a.key); break;
            case K::Hold: in.setKey(a.key, true); break;
            case K::Release: in.setKey(a.key, false); break;
            case K::Axis: in.setScriptedAxis(a.value); break;
            case K::Click: in.uiActions.push_back({UiAction::Kind::Click, a.text, 0, a.line}); break;
            case K::Down: in.uiActions.push_back({UiAction::Kind::Down, a.text, 0, a.line}); break;
            case K::Up: in.uiActions.push_back({UiAction::Kind::Up, a.text, 0, a.line}); break;
            case K::Slide: in.uiActions.push_back({UiAction::Kind::Slide, a.text, a.value, a.line}); break;
            case K::Ad:
                if (auto outcome = parseAdOutcome(a.text)) in.adOutcomes.push_back(*outcome);
                break;
            // A time for a frame already run (a script started late) would say nothing of this one.
            case K::FrameTime:
                if (a.frame == frame) in.dt = a.value;
                break;
            case K::Background: in.background = true; break;
            case K::Dump: requests.dump = true; break;
            case K::Quit: requests.quit = true; break;
        }
    }
    return requests;
}

}  // namespace barrage
