#include "engine/window/window_runner.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>
#include <utility>

#include "engine/ads/advert_view.h"
#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/input/script_player.h"
#include "engine/log/log_system.h"
#include "engine/physics/physics_world.h"

namespace barrage {

namespace {
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

WindowRunner::WindowRunner(Engine& engine, Window& window, WindowRunOptions options)
    : engine_(engine), window_(window), options_(std::move(options)), last_(now()) {}

bool WindowRunner::frame() {
    if (options_.frames && frames_ >= *options_.frames) return false;
    // Input that comes in the background (keys let go on the way out) waits for the next frame.
    WindowEvents we = window_.poll(pending_);
    if (we.quit) return false;
    if (we.overlayKey) overlay_ = !overlay_;
    if (!we.focused && interactive()) {
        // In the background the game stands still and stays quiet, as players expect on phones.
        if (wasFocused_) {
            if (!engine_.audioPaused()) {
                engine_.setAudioPaused(true);
                pausedAudioForFocus_ = true;
            }
            // A finger or key that leaves with the app never lifts: let go now, so a held move button
            // or arrow key does not walk the player on by itself when the game comes back. One
            // frame with no time passing delivers the releases, and opens a pause panel where the
            // level has one, so the game comes back paused behind it.
            window_.letGo();
            draw();  // gathers the releases
            FrameInput in = std::exchange(pending_, {});
            in.dt = 0;
            in.background = true;
            step(in);
            window_.present();
        } else if (we.exposed) {
            // Standing still is no reason to leave an uncovered window black or stale.
            window_.showLastFrame();
        }
        wasFocused_ = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        last_ = now();
        return true;
    }
    if (!wasFocused_ && pausedAudioForFocus_) {
        engine_.setAudioPaused(false);
        pausedAudioForFocus_ = false;
    }
    wasFocused_ = true;

    FrameInput in = std::exchange(pending_, {});
    double t = now();
    in.dt = float(std::min(t - last_, 0.1));
    last_ = t;
    FrameRequests requests;
    if (options_.script) requests = options_.script->feed(in, engine_.frame());
    if (options_.fixedDt) in.dt = *options_.fixedDt;
    in.screen = UiScreen{window_.width(), window_.height(), kMinButtonDp * window_.dpScale(),
                         window_.safeInsets(), kMinTextDp * window_.dpScale()};
    step(in);
    if (we.screenshotKey) {
        std::string path = (std::filesystem::path(options_.screenshotFolder) /
                            ("barrage-" + std::to_string(engine_.frame()) + ".png"))
                               .string();
        std::string error;
        const std::string file = std::filesystem::path(path).filename().string();
        if (window_.saveScreenshot(path, error)) {
            engine_.logLine(LogLevel::Info, "screenshot saved to " + path);
            window_.showNotice("Screenshot saved: " + file);
        } else {
            engine_.logLine(LogLevel::Error, "screenshot failed: " + error);
            window_.showNotice("Screenshot not saved: " + error);
        }
    }
    if (requests.dump) dumpNow();
    window_.present();
    if (requests.quit || engine_.quitRequested()) return false;
    if (options_.script && options_.script->finished() && !options_.frames) return false;
    return true;
}

void WindowRunner::step(const FrameInput& in) {
    const double t = now();
    if (options_.recorder) record(in);
    engine_.runFrame(in);
    ++frames_;

    engine_.fillRenderFrame(frame_);
    engine_.fillUiFrame(ui_);
    const RenderCamera& c = frame_.camera;
    engine_.audio().setListener(c.position, c.rotation.rotate({0, 0, 1}), c.rotation.rotate({0, 1, 0}));
    stats_.physicsMs = engine_.lastPhysicsMs();
    stats_.bodies = int(engine_.physics() ? engine_.physics()->bodyCount() : 0);
    draw();
    stats_.drawCalls = window_.drawCalls();
    stats_.frameMs = float((now() - t) * 1000.0);
    if (options_.frameTimes) {
        // The process's CPU time too (every thread's, the driver's included), which other work on
        // a busy machine disturbs far less than the clock.
        const std::clock_t cpu = std::clock();
        if (lastStart_ >= 0)
            *options_.frameTimes << engine_.frame() << ' ' << (t - lastStart_) * 1000.0 << ' '
                                 << stats_.frameMs << ' ' << double(cpu - lastCpu_) * 1000.0 / CLOCKS_PER_SEC
                                 << '\n';
        lastStart_ = t;
        lastCpu_ = cpu;
    }
}

void WindowRunner::draw() {
    // What the pointer and fingers did to the controls acts at the start of the next frame.
    window_.draw(frame_, ui_, stats_, overlay_, pending_.uiEvents);
}

void WindowRunner::record(const FrameInput& in) {
    options_.recorder->frame(engine_.frame(), in);
    // Release followed by click is what a script's `up` does; a release alone (the pointer slid
    // off) has no script action of its own and is written as `up` too.
    const std::vector<UiEvent>& events = in.uiEvents;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const UiEvent& e = events[i];
        if (isAdvertWidget(e.widget)) {
            // The advert's buttons end it as the script's ad lines do; a Close that cannot close yet does
            // nothing.
            const auto& advert = engine_.ads().onScreen();
            if (e.kind != UiEvent::Kind::Click || !advert) continue;
            if (e.widget == kAdvertSkipWidget && advertCanSkip(*advert))
                options_.recorder->control(engine_.frame(), ScriptAction::Kind::Ad, "skip");
            else if (e.widget == kAdvertCloseWidget && advertCanClose(*advert))
                options_.recorder->control(engine_.frame(), ScriptAction::Kind::Ad, "finish");
            continue;
        }
        std::string path = engine_.uiWidgetPath(e.widget);
        if (path.empty()) continue;
        std::uint64_t f = engine_.frame();
        switch (e.kind) {
            case UiEvent::Kind::Press: options_.recorder->control(f, ScriptAction::Kind::Down, path); break;
            case UiEvent::Kind::Release:
                options_.recorder->control(f, ScriptAction::Kind::Up, path);
                if (i + 1 < events.size() && events[i + 1].kind == UiEvent::Kind::Click &&
                    events[i + 1].widget == e.widget)
                    ++i;
                break;
            case UiEvent::Kind::Click: options_.recorder->control(f, ScriptAction::Kind::Click, path); break;
            case UiEvent::Kind::Slide:
                options_.recorder->control(f, ScriptAction::Kind::Slide, path, e.value);
                break;
            case UiEvent::Kind::Scroll:
                break;  // moves no game state; the clicks that follow name their paths
        }
    }
}

void WindowRunner::dumpNow() {
    if (!options_.dump) return;
    DumpOptions d;
    d.withRects = true;
    d.windowWidth = window_.width();
    d.windowHeight = window_.height();
    d.minButtonPx = kMinButtonDp * window_.dpScale();
    *options_.dump << engine_.dump(d) << '\n';
}

void WindowRunner::finish() {
    dumpNow();
    engine_.notifyApplicationQuit();
}

}  // namespace barrage
