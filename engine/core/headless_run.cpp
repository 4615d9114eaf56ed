#include "engine/core/headless_run.h"

#include "engine/core/engine.h"

namespace barrage {

std::uint64_t runHeadless(Engine& engine, const HeadlessRun& run) {
    std::uint64_t frame = 0;
    for (;;) {
        if (run.frames && frame >= run.frames) break;
        engine.input().beginFrame();
        FrameRequests requests;
        if (run.script) requests = run.script->feed(engine, engine.frame());
        engine.runFrame(run.frameTime);
        ++frame;
        if (requests.dump && run.dump) *run.dump << engine.dump({}) << '\n';
        if (requests.quit || engine.quitRequested() || engine.scriptFault()) break;
        if (!run.frames && (!run.script || run.script->finished())) break;
    }
    if (run.dump) *run.dump << engine.dump({}) << '\n';
    engine.notifyApplicationQuit();
    return frame;
}

}  // namespace barrage
