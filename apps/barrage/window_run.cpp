// `barrage` in a window; falls back to headless (no display, no OpenGL ES) and to silence (no
// audio device) with one line that says which is missing.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "apps/barrage/window_run.h"

#include "apps/barrage/devices.h"
#include "apps/barrage/output_paths.h"
#include "apps/barrage/session.h"
#include "engine/prefs/prefs_store.h"
#include "engine/window/window.h"
#include "engine/window/window_runner.h"

namespace barrage {

namespace {

// The name is appended without a separator, so a non-empty base has to end with one; an empty base
// gives a folder relative to the working directory. A failure to create it goes into `ec` and does
// not stop the run.
std::string screenshotFolder() {
    const std::string base = userDataFolder();
    std::string folder = base.empty() ? "screenshots" : base + "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

bool haveDisplay(std::string& why) {
    // An explicit video driver (e.g. offscreen for tests) is taken at its word.
    if (std::getenv("SDL_VIDEODRIVER") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        return true;
    why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
}

}  // namespace

// The window is tried before anything else, so a fallback returns with no session or output file
// opened. An empty result has two meanings: with `fellBack` set there is no runner, otherwise the
// runner is ready for its first frame.
std::optional<int> startWindowRun(const Options& o, WindowRun& r, bool& fellBack,
                                  std::unique_ptr<PrefsStore> prefs) {
    std::string why;
    WindowOptions windowOptions;
    windowOptions.fontPath =
        (std::filesystem::path(o.assets.empty() ? defaultAssetsDir() : o.assets) / "fonts" / "DejaVuSans.ttf")
            .string();
    // With a fixed step, game time does not follow the display, so frames need not wait for its
    // refresh.
    windowOptions.vsync = !o.fixedDt.has_value();
    windowOptions.width = o.windowWidth;
    windowOptions.height = o.windowHeight;
    windowOptions.safeInsets = {o.safeInsets[0], o.safeInsets[1], o.safeInsets[2], o.safeInsets[3]};
    windowOptions.notice = printError;
    if (haveDisplay(why)) {
        bool broken = false;
        r.window = openWindowDevice(windowOptions, why, broken);
        // A broken window ends the run with code 3, while one that is merely unavailable leaves
        // `why` filled and drops to the headless fallback below.
        if (broken) {
            printError(why);
            return 3;
        }
    }
    if (!r.window) {
        printError(why + "; running headless");
        fellBack = true;
        return std::nullopt;
    }
    std::string audioWhy;
    std::unique_ptr<AudioDevice> audio = openAudioDevice(audioWhy);
    if (!audio) printError(audioWhy + "; running silent");

    Session& s = r.session;
    if (auto code = openSession(o, std::move(audio), s, std::move(prefs))) return *code;
    if (auto code = openOutput(o.dump, "dump file", r.dumpFile)) return *code;
    if (auto code = openOutput(o.record, "recording", r.recordFile)) return *code;
    if (auto code = openOutput(o.frameTimes, "frame times", r.frameTimesFile)) return *code;
    if (r.frameTimesFile.is_open())
        r.frameTimesFile << kFrameTimesHeader << ": frame, start to start, work, CPU (ms)\n";

    WindowRunOptions run;
    run.interactive = o.interactive;
    run.fixedDt = o.fixedDt;
    run.frames = o.frames;
    // The runner gets pointers into `r` and its session, so `r` must stay in place until
    // `endWindowRun` is done. A null pointer means that the script or output was not asked for.
    run.script = s.script ? &*s.script : nullptr;
    run.dump = r.dumpFile.is_open() ? &r.dumpFile : nullptr;
    run.recorder = r.recordFile.is_open() ? &r.recorder : nullptr;
    run.frameTimes = r.frameTimesFile.is_open() ? &r.frameTimesFile : nullptr;
    run.screenshotFolder = screenshotFolder();
    r.runner = std::make_unique<WindowRunner>(*s.engine, *r.window, run);
    return std::nullopt;
}

// Needs a runner, so it must not follow a fallback. The first non-zero code is kept: if the
// session ends with 3 and the recording then fails, the error is printed but the result stays 3.
int endWindowRun(const Options& o, WindowRun& r) {
    r.runner->finish();
    int code = finishSession(r.session);
    if (r.recordFile.is_open()) {
        try {
            r.recordFile << kRecordingHeader << '\n' << r.recorder.script().toText();
        } catch (const std::exception& e) {
            // Caught here so that the remaining outputs are still closed and the screenshot still
            // taken.
            printError(std::string("the recording is incomplete: ") + e.what());
            if (code == 0) code = 4;
        }
    }
    // The close stands left of the `&&`, so the file is closed even when an earlier step has
    // already set the code.
    if (!closeOutput(o.record, "recording", r.recordFile) && code == 0) code = 4;
    if (!closeOutput(o.frameTimes, "frame times", r.frameTimesFile) && code == 0) code = 4;
    if (!closeOutput(o.dump, "dump file", r.dumpFile) && code == 0) code = 4;
    if (!o.screenshot.empty()) {
        std::string error;
        if (!r.window->saveScreenshot(o.screenshot, error)) {
            printError("cannot save the screenshot: " + error);
            if (code == 0) code = 4;
        }
    }
    return code;
}

int runWindowSession(const Options& o, bool& fellBack) {
    WindowRun r;
    if (auto code = startWindowRun(o, r, fellBack)) return *code;
    // This 0 is no success code: the caller has to look at `fellBack` before it uses the result.
    if (fellBack) return 0;
    while (r.runner->frame()) {
    }
    return endWindowRun(o, r);
}

}  // namespace barrage
