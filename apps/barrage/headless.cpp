#include <fstream>

#include "apps/barrage/session.h"
#include "engine/core/headless_run.h"

namespace barrage {

int runHeadlessSession(const Options& o) {
    Session s;
    if (auto code = openSession(o, makeNullAudioDevice(), s)) return *code;
    OutputFile dumpFile;
    if (auto code = openOutput(o.dump, "dump file", dumpFile)) return *code;
    if (!o.record.empty() || !o.screenshot.empty() || !o.frameTimes.empty() || o.fixedDt || !o.interactive)
        s.log->write(LogLevel::Warn,
                     "--record, --screenshot, --frame-times, --fixed-dt and --no-interactive need a "
                     "window; a headless run ignores them");
    HeadlessRun run;
    run.script = s.script ? &*s.script : nullptr;
    run.frames = o.frames;
    if (!run.frames && !run.script) run.frames = 600;
    run.dump = dumpFile.is_open() ? &dumpFile : nullptr;
    runHeadless(*s.engine, run);
    int code = finishSession(s);
    if (!closeOutput(o.dump, "dump file", dumpFile) && code == 0) code = 4;
    return code;
}

}  // namespace barrage
