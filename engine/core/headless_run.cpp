/*
 * Plays an engine with no window: for each frame it builds the input, lets the script fill it in,
 * runs the frame, then acts on the dump or quit the script asked for.
 */
#include "engine/core/headless_run.h"

#include "engine/core/engine.h"

namespace barrage {

FrameRequests runHeadlessFrame(Engine& engine, ScriptPlayer* script, float frameTime) {
    FrameInput in;
    in.dt = frameTime;  // unless the script recorded this frame's own time
    FrameRequests requests;
    if (script) requests = script->feed(in, engine.frame());
    engine.runFrame(in);
    return requests;
}

std::uint64_t runHeadless(Engine& engine, const HeadlessRun& run) {
    std::uint64_t frame = 0;
    for (;;) {
        if (run.frames && frame >= *run.frames) break;
        FrameRequests requests = runHeadlessFrame(engine, run.script, run.frameTime);
        ++frame;
        // Written before the quit check, so a frame that asks for both a dump and a quit still
        // gets its own line.
        if (requests.dump && run.dump) *run.dump << engine.dump({}) << '\n';
        if (requests.quit || engine.quitRequested() || engine.scriptFault()) break;
        if (!run.frames && (!run.script || run.script->finished())) break;
    }
    if (run.dump) *run.dump << engine.dump({}) << '\n';
    engine.notifyApplicationQuit();
    return frame;
}

}  // namespace barrage
