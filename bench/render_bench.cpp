// Frames per second of a busy level: moving sphere projectiles (5,000 unless told) with their tails and
// 20 boxes, with a small HUD and the drop shadows a level draws (as many as the engine casts at most), at
// 1280 x 720 with vsync off, against the bare GL floor (bench/floor) drawing the same projectiles as points
// in the same window, window by window in turns, so both share the machine's moments alike. Needs a display
// (or SDL_VIDEODRIVER=offscreen).
//   render_bench [--count N] [--empty] [--frames N] [--windows N] [--meshes] [--no-shadows] [--no-trails]
//                [--no-floor] [--fov DEGREES] [--screenshot FILE]
// --empty times a nearly empty frame (the sky, nothing in it, no UI nor statistics) against the floor's clear
// and copy; --meshes draws every sphere as a mesh (no impostors); --no-shadows and --no-trails draw no
// shadows or no tails; --no-floor times the engine alone (for a profiler); --windows times N windows
// of --frames frames each side and gives each pair's rates and the medians; --screenshot saves the
// engine's last frame as PNG.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/floor/gl_floor_frames.h"
#include "engine/input/frame_input.h"
#include "engine/render/blob_shadows.h"
#include "engine/window/window.h"

namespace {

using barrage::Color;
using barrage::DrawItem;
using barrage::ShapeKind;
using barrage::UiWidget;
using barrage::Vec3;

constexpr int kBoxes = 20;
constexpr int kWarmUpFrames = 10;
constexpr int kMaxDrawCalls = 10;
// Six frames of flight: a tail of two of the projectiles' widths.
constexpr float kTrailLength = 0.3f;

struct Options {
    int count = 5000;
    int frames = 300;
    int windows = 1;
    bool meshes = false;
    bool shadows = true;
    bool trails = true;
    bool empty = false;
    bool floor = true;
    float fov = 60;
    std::string screenshot;
};

// A whole positive number no larger than `most`, or false.
bool parseCount(const char* text, int most, int& out) {
    // The end pointer tells a whole number from "12x", which stops at the x, and from text without
    // digits, where it stays at the start. A number too large for long comes back as LONG_MAX,
    // which is above the limit, so it is refused too. On failure the output keeps its value.
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > most) return false;
    out = static_cast<int>(value);
    return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(name, "--meshes") == 0) {
            options.meshes = true;
        } else if (std::strcmp(name, "--no-shadows") == 0) {
            options.shadows = false;
        } else if (std::strcmp(name, "--no-trails") == 0) {
            options.trails = false;
        } else if (std::strcmp(name, "--empty") == 0) {
            options.empty = true;
        } else if (std::strcmp(name, "--no-floor") == 0) {
            options.floor = false;
        } else if (std::strcmp(name, "--count") == 0 && hasValue) {
            if (!parseCount(argv[++i], 1000000, options.count)) return false;
        } else if (std::strcmp(name, "--frames") == 0 && hasValue) {
            if (!parseCount(argv[++i], 1000000, options.frames)) return false;
        } else if (std::strcmp(name, "--windows") == 0 && hasValue) {
            if (!parseCount(argv[++i], 1000, options.windows)) return false;
        } else if (std::strcmp(name, "--fov") == 0 && hasValue) {
            int fov = 0;
            if (!parseCount(argv[++i], 170, fov)) return false;
            options.fov = static_cast<float>(fov);
        } else if (std::strcmp(name, "--screenshot") == 0 && hasValue) {
            options.screenshot = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

barrage::RenderFrame buildScene(const Options& options) {
    barrage::RenderFrame frame;
    frame.camera.position = {0, 8, -28};
    frame.camera.fovDegrees = options.fov;
    if (options.meshes) frame.impostorRadiusPx = 0;
    if (options.empty) return frame;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-20, 20), y(0, 20), z(0, 10);
    for (int i = 0; i < options.count; ++i) {
        DrawItem item;
        item.mesh = ShapeKind::Sphere;
        item.position = {x(random), y(random), z(random)};
        item.scale = {0.3f, 0.3f, 0.3f};
        item.color = Color::yellow();
        frame.items.push_back(item);
        if (options.trails && frame.trails.size() < barrage::kMostTrails)
            frame.trails.push_back(
                {item.position, item.position - Vec3{kTrailLength, 0, 0}, 0.15f, item.color});
        if (options.shadows && frame.shadows.size() < barrage::kMostShadows)
            frame.shadows.push_back({{item.position.x, 0.02f, item.position.z}, 0.2f, 0.4f});
    }
    for (int i = 0; i < kBoxes; ++i) {
        DrawItem item;
        item.mesh = ShapeKind::Box;
        item.position = {static_cast<float>(i) * 2 - 19, 0.5f, 12};
        item.color = {0.6f, 0.3f, 0.2f, 1};
        frame.items.push_back(item);
    }
    return frame;
}

barrage::UiFrame buildHud(const Options& options) {
    barrage::UiFrame ui;
    if (options.empty) return ui;
    UiWidget health;
    health.kind = UiWidget::Kind::Label;
    health.id = 1;
    health.text = "Health :3";
    health.layout.anchorX = 0.1f;
    health.layout.anchorY = 0.08f;
    ui.widgets.push_back(health);
    for (std::uint32_t i = 0; i < 2; ++i) {
        UiWidget move;
        move.kind = UiWidget::Kind::Button;
        move.id = 2 + i;
        move.text = i == 0 ? "<" : ">";
        move.layout.anchorX = i == 0 ? 0.08f : 0.2f;
        move.layout.anchorY = 0.88f;
        move.layout.width = move.layout.height = 110;
        ui.widgets.push_back(move);
    }
    return ui;
}

}  // namespace

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// "median (min .., max ..)" of `values`, each printed with `format`.
void printSpread(const char* label, const std::vector<double>& values, const char* unit) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("  %-22s %8.2f %s median (min %.2f, max %.2f)\n", label, median(values), unit, *low, *high);
}

int main(int argc, char** argv) {
    Options opts;
    if (!parseOptions(argc, argv, opts)) {
        std::fprintf(
            stderr,
            "render_bench: usage: render_bench [--count N] [--empty] [--frames N] [--windows N] "
            "[--meshes] [--no-shadows] [--no-trails] [--no-floor] [--fov DEGREES] [--screenshot FILE]\n");
        return 2;
    }
    barrage::WindowOptions options;
    options.title = "Barrage render benchmark";
    options.vsync = false;
    // The build copies the assets beside its executables.
    options.fontPath =
        (std::filesystem::path(argv[0]).parent_path() / "assets/fonts/DejaVuSans.ttf").string();
    std::string why;
    auto window = barrage::Window::open(options, why);
    if (!window) {
        std::fprintf(stderr, "render_bench: %s\n", why.c_str());
        return 1;
    }
    std::unique_ptr<barrage::bench::GlFloor> floor;
    if (opts.floor && !(floor = barrage::bench::GlFloor::create(why))) {
        std::fprintf(stderr, "render_bench: %s\n", why.c_str());
        return 1;
    }

    barrage::RenderFrame scene = buildScene(opts);
    const barrage::UiFrame hud = buildHud(opts);
    barrage::FrameInput input;
    barrage::FrameStats stats;
    std::vector<barrage::UiEvent> events;
    std::vector<float> spheres;
    barrage::bench::FloorCamera camera;
    camera.fovDegrees = opts.fov;
    long long drawCalls = 0;
    int maxDrawCalls = 0;
    const int count = opts.empty ? 0 : opts.count;
    // Projectiles fly, so the instance data changes every frame as in a level.
    auto fly = [&] {
        for (int i = 0; i < count; ++i) {
            Vec3& p = scene.items[static_cast<std::size_t>(i)].position;
            p.x += 0.05f;
            if (p.x > 20) p.x -= 40;
            const auto n = static_cast<std::size_t>(i);
            if (n < scene.shadows.size()) scene.shadows[n].position.x = p.x;
            if (n < scene.trails.size())
                scene.trails[n] = {p, p - Vec3{kTrailLength, 0, 0}, 0.15f, scene.items[n].color};
        }
    };
    auto engineFrame = [&](bool timed) {
        const auto frameStart = std::chrono::steady_clock::now();
        fly();
        input = {};
        if (window->poll(input).quit) std::exit(1);
        events.clear();
        window->draw(scene, hud, stats, !opts.empty, events);
        window->present();
        stats.drawCalls = window->drawCalls();
        stats.frameMs =
            std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - frameStart).count();
        if (!timed) return;
        drawCalls += window->drawCalls();
        maxDrawCalls = std::max(maxDrawCalls, window->drawCalls());
    };
    auto floorFrame = [&] {
        fly();
        input = {};
        if (window->poll(input).quit) std::exit(1);
        const int w = window->width(), h = window->height();
        if (count == 0) {
            floor->clearAndBlit(w, h);
        } else {
            spheres.clear();
            for (int i = 0; i < count; ++i) {
                const DrawItem& item = scene.items[static_cast<std::size_t>(i)];
                spheres.insert(spheres.end(),
                               {item.position.x, item.position.y, item.position.z, 0.5f * item.scale.x});
            }
            floor->points(spheres, camera, w, h);
        }
        window->present();
    };
    // A window of `frames` frames of `one`: frames per second of the wall clock, and CPU milliseconds
    // a frame of the whole process (llvmpipe's threads included), which a machine busy with other
    // work disturbs much less.
    struct Window {
        double fps = 0, cpuMs = 0;
    };
    auto timeWindow = [&](auto&& one) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        for (int f = 0; f < opts.frames; ++f) one();
        const double cpu = processCpuSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return Window{opts.frames / wall, 1000 * cpu / opts.frames};
    };
    for (int f = 0; f < kWarmUpFrames; ++f) {
        engineFrame(false);
        if (floor) floorFrame();
    }
    std::vector<double> engineRates, floorRates, ratios, engineCpu, floorCpu, cpuRatios;
    for (int w = 0; w < opts.windows; ++w) {
        // Each side goes first in every other pair, so neither always follows the other.
        Window floorWindow;
        if (floor && w % 2 == 1) floorWindow = timeWindow(floorFrame);
        const Window engineWindow = timeWindow([&] { engineFrame(true); });
        if (floor && w % 2 == 0) floorWindow = timeWindow(floorFrame);
        engineRates.push_back(engineWindow.fps);
        engineCpu.push_back(engineWindow.cpuMs);
        if (floor) {
            floorRates.push_back(floorWindow.fps);
            ratios.push_back(engineWindow.fps / floorWindow.fps);
            floorCpu.push_back(floorWindow.cpuMs);
            cpuRatios.push_back(engineWindow.cpuMs / floorWindow.cpuMs);
        }
    }
    if (opts.empty)
        std::printf(
            "render_bench: a nearly empty frame (the sky alone) at %dx%d against the floor's clear and copy, "
            "%d window(s) of %d frames each\n",
            window->width(), window->height(), opts.windows, opts.frames);
    else
        std::printf(
            "render_bench: %d spheres (%s) + %d boxes + %zu shadows at %dx%d against the floor's points, "
            "%d window(s) of %d frames each\n",
            opts.count, opts.meshes ? "meshes" : "impostors where small", kBoxes, scene.shadows.size(),
            window->width(), window->height(), opts.windows, opts.frames);
    for (std::size_t i = 0; i < engineRates.size(); ++i) {
        std::printf("  window %zu: engine %.1f fps (%.2f CPU ms)", i + 1, engineRates[i], engineCpu[i]);
        if (floor)
            std::printf(", floor %.1f fps (%.2f CPU ms): rate %.3f, CPU %.3f", floorRates[i], floorCpu[i],
                        ratios[i], cpuRatios[i]);
        std::printf("\n");
    }
    printSpread("engine", engineRates, "fps");
    std::printf("  %-22s %8.2f ms a frame\n", "", 1000 / median(engineRates));
    printSpread("engine CPU", engineCpu, "ms a frame");
    if (floor) {
        printSpread("floor", floorRates, "fps");
        std::printf("  %-22s %8.2f ms a frame\n", "", 1000 / median(floorRates));
        printSpread("floor CPU", floorCpu, "ms a frame");
        printSpread("engine/floor rate", ratios, "x");
        printSpread("engine/floor CPU", cpuRatios, "x");
    }
    const long long total = static_cast<long long>(opts.frames) * opts.windows;
    std::printf("  %.1f draw calls per frame (at most %d; the limit is %d)\n",
                static_cast<double>(drawCalls) / static_cast<double>(total), maxDrawCalls, kMaxDrawCalls);
    if (!opts.screenshot.empty() && !window->saveScreenshot(opts.screenshot, why)) {
        std::fprintf(stderr, "render_bench: %s\n", why.c_str());
        return 1;
    }
    return maxDrawCalls <= kMaxDrawCalls ? 0 : 1;
}
