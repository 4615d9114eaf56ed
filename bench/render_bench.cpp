// Frames per second of a busy level: 5,000 moving sphere projectiles and 20 boxes, with a small HUD,
// at 1280 x 720 with vsync off. Needs a display (or SDL_VIDEODRIVER=offscreen).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/input/input_state.h"
#include "engine/window/window.h"

namespace {

using barrage::Color;
using barrage::DrawItem;
using barrage::ShapeKind;
using barrage::UiWidget;
using barrage::Vec3;

constexpr int kProjectiles = 5000;
constexpr int kBoxes = 20;
constexpr int kWarmUpFrames = 10;
constexpr int kMaxDrawCalls = 50;

barrage::RenderFrame buildScene() {
    barrage::RenderFrame frame;
    frame.camera.position = {0, 8, -28};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-20, 20), y(0, 20), z(0, 10);
    for (int i = 0; i < kProjectiles; ++i) {
        DrawItem item;
        item.mesh = ShapeKind::Sphere;
        item.position = {x(random), y(random), z(random)};
        item.scale = {0.3f, 0.3f, 0.3f};
        item.color = Color::yellow();
        frame.items.push_back(item);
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

barrage::UiFrame buildHud() {
    barrage::UiFrame ui;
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

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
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

    barrage::RenderFrame scene = buildScene();
    const barrage::UiFrame hud = buildHud();
    barrage::InputState input;
    barrage::FrameStats stats;
    std::vector<barrage::UiEvent> events;
    long long drawCalls = 0;
    int maxDrawCalls = 0;
    std::chrono::steady_clock::time_point start;
    for (int frame = -kWarmUpFrames; frame < frames; ++frame) {
        if (frame == 0) start = std::chrono::steady_clock::now();
        const auto frameStart = std::chrono::steady_clock::now();
        // Projectiles fly, so the instance data changes every frame as in a level.
        for (int i = 0; i < kProjectiles; ++i) {
            Vec3& p = scene.items[static_cast<std::size_t>(i)].position;
            p.x += 0.05f;
            if (p.x > 20) p.x -= 40;
        }
        input.beginFrame();
        if (window->poll(input).quit) break;
        events.clear();
        window->draw(scene, hud, stats, true, events);
        window->present();
        stats.drawCalls = window->drawCalls();
        stats.frameMs =
            std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - frameStart).count();
        if (frame >= 0) {
            drawCalls += window->drawCalls();
            maxDrawCalls = std::max(maxDrawCalls, window->drawCalls());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("render_bench: %d spheres + %d boxes at %dx%d, %d frames\n", kProjectiles, kBoxes,
                window->width(), window->height(), frames);
    std::printf("  %.1f frames per second (%.2f ms a frame)\n", frames / seconds, seconds * 1000 / frames);
    std::printf("  %.1f draw calls per frame (at most %d; the limit is %d)\n",
                static_cast<double>(drawCalls) / frames, maxDrawCalls, kMaxDrawCalls);
    return maxDrawCalls < kMaxDrawCalls ? 0 : 1;
}
