// `barrage` in a window; falls back to headless (no display, no OpenGL ES) and to silence (no
// audio device) with one line that says which is missing.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "apps/barrage/devices.h"
#include "apps/barrage/output_paths.h"
#include "apps/barrage/session.h"
#include "engine/prefs/prefs_store.h"
#include "engine/window/window.h"
#include "engine/window/window_runner.h"

namespace barrage {

namespace {

std::string screenshotFolder() {
    const std::string base = userDataFolder();
    std::string folder = base.empty() ? "screenshots" : base + "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

bool haveDisplay(std::string& why) {
    // An explicit video driver (e.g. offscreen for tests) is taken at its word.
    if (std::getenv("SDL_VIDEODRIVER") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
    why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
}

}  // namespace

int runWindowSession(const Options& o, bool& fellBack) {
    std::string why;
    std::unique_ptr<Window> window;
    WindowOptions windowOptions;
    windowOptions.fontPath = (std::filesystem::path(o.assets.empty() ? defaultAssetsDir() : o.assets) / "fonts" /
                              "DejaVuSans.ttf")
                                 .string();
    windowOptions.vsync = !o.fixedDt.has_value();
    windowOptions.width = o.windowWidth;
    windowOptions.height = o.windowHeight;
    windowOptions.safeInsets = {o.safeInsets[0], o.safeInsets[1], o.safeInsets[2], o.safeInsets[3]};
    windowOptions.notice = printError;
    if (haveDisplay(why)) {
        bool broken = false;
        window = openWindowDevice(windowOptions, why, broken);
        if (broken) {
            printError(why);
            return 3;
        }
    }
    if (!window) {
        printError(why + "; running headless");
        fellBack = true;
        return 0;
    }
    std::string audioWhy;
    std::unique_ptr<AudioDevice> audio = openAudioDevice(audioWhy);
    if (!audio) printError(audioWhy + "; running silent");

    Session s;
    if (auto code = openSession(o, std::move(audio), s)) return *code;
    OutputFile dumpFile, recordFile, frameTimesFile;
    if (auto code = openOutput(o.dump, "dump file", dumpFile)) return *code;
    if (auto code = openOutput(o.record, "recording", recordFile)) return *code;
    if (auto code = openOutput(o.frameTimes, "frame times", frameTimesFile)) return *code;
    if (frameTimesFile.is_open()) frameTimesFile << kFrameTimesHeader << ": frame, start to start, work, CPU (ms)\n";
    InputRecorder recorder;

    WindowRunOptions run;
    run.interactive = o.interactive;
    run.fixedDt = o.fixedDt;
    run.frames = o.frames;
    run.script = s.script ? &*s.script : nullptr;
    run.dump = dumpFile.is_open() ? &dumpFile : nullptr;
    run.recorder = recordFile.is_open() ? &recorder : nullptr;
    run.frameTimes = frameTimesFile.is_open() ? &frameTimesFile : nullptr;
    run.screenshotFolder = screenshotFolder();
    WindowRunner runner(*s.engine, *window, run);
    while (runner.frame()) {
    }
    runner.finish();
    int code = finishSession(s);
    if (recordFile.is_open()) {
        try {
            recordFile << kRecordingHeader << '\n' << recorder.script().toText();
        } catch (const std::exception& e) {
            printError(std::string("the recording is incomplete: ") + e.what());
            if (code == 0) code = 4;
        }
    }
    if (!closeOutput(o.record, "recording", recordFile) && code == 0) code = 4;
    if (!closeOutput(o.frameTimes, "frame times", frameTimesFile) && code == 0) code = 4;
    if (!closeOutput(o.dump, "dump file", dumpFile) && code == 0) code = 4;
    if (!o.screenshot.empty()) {
        std::string error;
        if (!window->saveScreenshot(o.screenshot, error)) {
            printError("cannot save the screenshot: " + error);
            if (code == 0) code = 4;
        }
    }
    return code;
}

}  // namespace barrage
