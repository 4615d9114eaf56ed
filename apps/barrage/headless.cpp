#include <fstream>

#include "apps/barrage/session.h"
#include "engine/core/headless_run.h"

namespace barrage {

int runHeadlessSession(const Options& o) {
    Session s;
    if (auto code = openSession(o, makeNullAudioDevice(), s)) return *code;
    std::ofstream dumpFile;
    if (!o.dump.empty()) {
        dumpFile.open(o.dump, std::ios::binary | std::ios::trunc);
        if (!dumpFile) {
            printError("cannot write the dump file " + o.dump);
            return 2;
        }
    }
    HeadlessRun run;
    run.script = s.script ? &*s.script : nullptr;
    run.frames = o.frames ? o.frames : (run.script ? 0 : 600);
    run.dump = dumpFile.is_open() ? &dumpFile : nullptr;
    runHeadless(*s.engine, run);
    s.log->flush();
    return 0;
}

}  // namespace barrage
