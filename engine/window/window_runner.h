#pragma once
// The game in a window, one frame at a time: real frame times (or a fixed one), drawing, pointer
// and keyboard input, the listener at the camera, and standing still while in the background.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/input/input_recorder.h"
#include "engine/render/render_frame.h"
#include "engine/window/window.h"

namespace barrage {

class Engine;
class ScriptPlayer;

struct WindowRunOptions {
    std::optional<float> fixedDt;   // tests and recordings; real frame times otherwise
    std::uint64_t frames = 0;       // 0: until quit (or the script's end)
    ScriptPlayer* script = nullptr;
    std::ostream* dump = nullptr;
    InputRecorder* recorder = nullptr;
    std::string screenshotFolder;   // for F12
};

class WindowRunner {
public:
    WindowRunner(Engine& engine, Window& window, WindowRunOptions options);
    // One frame; false once the run is over (window closed, quit, script or frame count done).
    bool frame();
    // The final dump line.
    void finish();
    // Interactive runs stand still in the background; scripted and fixed-step ones go on.
    bool interactive() const { return !options_.script && !options_.fixedDt; }
    std::uint64_t framesRun() const { return frames_; }

private:
    void dumpNow();
    // Runs one engine frame of `dt` seconds and draws it (not yet presented).
    void step(float dt);
    void draw();
    void record(const std::vector<UiEvent>& events);

    Engine& engine_;
    Window& window_;
    WindowRunOptions options_;
    RenderFrame frame_;
    UiFrame ui_;
    std::vector<UiEvent> events_;
    FrameStats stats_;
    bool overlay_ = false;
    bool wasFocused_ = true;
    bool pausedAudioForFocus_ = false;
    double last_ = 0;
    std::uint64_t frames_ = 0;
};

}  // namespace barrage
