// The game in a window: real frame times (or a fixed one), drawing, pointer and keyboard input.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "apps/barrage/session.h"
#include "engine/physics/physics_world.h"
#include "engine/window/window.h"

namespace barrage {

namespace {

std::string screenshotFolder() {
    char* base = SDL_GetPrefPath("Barrage", "Barrage");
    std::string folder = base ? std::string(base) + "screenshots" : "screenshots";
    if (base) SDL_free(base);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

void listenAtCamera(Engine& engine, const RenderFrame& frame) {
    const RenderCamera& c = frame.camera;
    engine.audio().setListener(c.position, c.rotation.rotate({0, 0, 1}), c.rotation.rotate({0, 1, 0}));
}

}  // namespace

bool haveDisplay(std::string& why) {
    // An explicit video driver (e.g. offscreen for tests) is taken at its word.
    if (std::getenv("SDL_VIDEODRIVER") || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
    why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
}

int runWindowSession(const Options& o, bool& fellBack) {
    std::string why;
    if (!haveDisplay(why)) {
        printError(why + "; running headless");
        fellBack = true;
        return 0;
    }
    WindowOptions windowOptions;
    windowOptions.fontPath = (std::filesystem::path(o.assets.empty() ? defaultAssetsDir() : o.assets) / "fonts" /
                              "DejaVuSans.ttf").string();
    windowOptions.vsync = !o.fixedDt.has_value();
    std::unique_ptr<Window> window = Window::open(windowOptions, why);
    if (!window) {
        printError(why + "; running headless");
        fellBack = true;
        return 0;
    }
    std::string audioWhy;
    std::unique_ptr<AudioDevice> audio = makeOpenAlAudioDevice(audioWhy);
    if (!audio) printError(audioWhy + "; running silent");

    Session s;
    if (auto code = openSession(o, std::move(audio), s)) return *code;
    Engine& engine = *s.engine;
    std::ofstream dumpFile;
    if (!o.dump.empty()) {
        dumpFile.open(o.dump, std::ios::binary | std::ios::trunc);
        if (!dumpFile) {
            printError("cannot write the dump file " + o.dump);
            return 2;
        }
    }
    auto dumpNow = [&] {
        if (dumpFile.is_open()) {
            DumpOptions d;
            d.withRects = true;
            d.windowWidth = window->width();
            d.windowHeight = window->height();
            dumpFile << engine.dump(d) << '\n';
        }
    };

    RenderFrame frame;
    UiFrame ui;
    std::vector<UiEvent> events;
    FrameStats stats;
    bool overlay = false;
    bool wasFocused = true;
    bool pausedAudioForFocus = false;
    auto last = std::chrono::steady_clock::now();
    std::uint64_t frames = 0;
    for (;;) {
        if (o.frames && frames >= o.frames) break;
        engine.input().beginFrame();
        WindowEvents we = window->poll(engine.input());
        if (we.quit) break;
        if (we.overlayKey) overlay = !overlay;
        if (!we.focused) {
            // In the background the game stands still and stays quiet, as players expect on phones.
            if (wasFocused && !engine.audioPaused()) {
                engine.setAudioPaused(true);
                pausedAudioForFocus = true;
            }
            wasFocused = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            last = std::chrono::steady_clock::now();
            continue;
        }
        if (!wasFocused && pausedAudioForFocus) {
            engine.setAudioPaused(false);
            pausedAudioForFocus = false;
        }
        wasFocused = true;

        FrameRequests requests;
        if (s.script) requests = s.script->feed(engine, engine.frame());
        auto now = std::chrono::steady_clock::now();
        float dt = o.fixedDt ? *o.fixedDt : std::min(std::chrono::duration<float>(now - last).count(), 0.1f);
        last = now;
        auto t0 = std::chrono::steady_clock::now();
        engine.runFrame(dt);
        ++frames;

        engine.fillRenderFrame(frame);
        engine.fillUiFrame(ui);
        listenAtCamera(engine, frame);
        stats.physicsMs = engine.lastPhysicsMs();
        stats.bodies = int(engine.physics() ? engine.physics()->bodyCount() : 0);
        events.clear();
        window->draw(frame, ui, stats, overlay, events);
        engine.queueUiEvents(events);
        stats.drawCalls = window->drawCalls();
        stats.frameMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (we.screenshotKey) {
            std::string path = screenshotFolder() + "/barrage-" + std::to_string(engine.frame()) + ".png";
            std::string error;
            if (window->saveScreenshot(path, error))
                engine.logLine(LogLevel::Info, "screenshot saved to " + path);
            else
                engine.logLine(LogLevel::Error, "screenshot failed: " + error);
        }
        if (requests.dump) dumpNow();
        bool stop = requests.quit || engine.quitRequested() || (s.script && s.script->finished() && !o.frames);
        window->present();
        if (stop) break;
    }
    dumpNow();
    if (!o.screenshot.empty()) {
        std::string error;
        if (!window->saveScreenshot(o.screenshot, error)) {
            printError("cannot save the screenshot: " + error);
            return 2;
        }
    }
    s.log->flush();
    return 0;
}

}  // namespace barrage
