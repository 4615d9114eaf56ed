#pragma once
// The game in a window, one frame at a time: real frame times (or a fixed or recorded one),
// drawing, pointer and keyboard input, the listener at the camera, and, when interactive, standing
// still while in the background.
#include <cstdint>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/input/frame_input.h"
#include "engine/input/input_recorder.h"
#include "engine/render/render_frame.h"
#include "engine/window/window.h"

namespace barrage {

class Engine;
class ScriptPlayer;

struct WindowRunOptions {
    // A player's run stands still (and stays quiet) in the background; a run that must go on
    // whatever has the focus (tests, scripted runs on a shared display) says so here.
    bool interactive = true;
    std::optional<float> fixedDt;         // real frame times otherwise (or a script's recorded ones)
    std::optional<std::uint64_t> frames;  // none: until quit (or the script's end)
    ScriptPlayer* script = nullptr;
    std::ostream* dump = nullptr;
    InputRecorder* recorder = nullptr;
    // A line a frame: its number, the milliseconds from the last frame's start to its own, those
    // its work took (the statistics' frame time) and the process's CPU milliseconds between the
    // two starts, for benchmarks.
    std::ostream* frameTimes = nullptr;
    std::string screenshotFolder;  // for F12
};

class WindowRunner {
public:
    WindowRunner(Engine& engine, Window& window, WindowRunOptions options);
    // One frame; false once the run is over (window closed, quit, script or frame count done).
    bool frame();
    // The final dump line.
    void finish();
    bool interactive() const { return options_.interactive; }
    std::uint64_t framesRun() const { return frames_; }

private:
    void dumpNow();
    // Runs one engine frame with `in` and draws it (not yet presented).
    void step(const FrameInput& in);
    void draw();
    void record(const FrameInput& in);

    Engine& engine_;
    Window& window_;
    WindowRunOptions options_;
    RenderFrame frame_;
    UiFrame ui_;
    FrameInput pending_;  // what came since the last frame: polled keys, the pointer's events
    FrameStats stats_;
    bool overlay_ = false;
    bool wasFocused_ = true;
    bool pausedAudioForFocus_ = false;
    double last_ = 0;
    double lastStart_ = -1;
    std::clock_t lastCpu_ = 0;
    std::uint64_t frames_ = 0;
};

}  // namespace barrage
