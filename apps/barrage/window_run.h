#pragma once
// A window run in three steps, so a host whose frames are driven from outside (a web page) runs the
// same set-up and ending as the desktop's own loop.
#include <memory>
#include <optional>

#include "apps/barrage/output_file.h"
#include "apps/barrage/session.h"
#include "engine/input/input_recorder.h"
#include "engine/prefs/prefs_store.h"
#include "engine/window/window.h"
#include "engine/window/window_runner.h"

namespace barrage {

struct WindowRun {
    Session session;
    std::unique_ptr<Window> window;
    OutputFile dumpFile, recordFile, frameTimesFile;
    InputRecorder recorder;
    std::unique_ptr<WindowRunner> runner;
};

// Opens the window, the sound and the session. An exit code when the run cannot start;
// `fellBack` (and no runner) when there is no window, so the caller may run headless. `prefs`,
// when given, is the store to use instead of the file that the options name.
std::optional<int> startWindowRun(const Options& options, WindowRun& run, bool& fellBack,
                                  std::unique_ptr<PrefsStore> prefs = nullptr);
// After the last frame: the final dump, the saves settled, the outputs written; the exit code.
int endWindowRun(const Options& options, WindowRun& run);

}  // namespace barrage
