// Loading a scene of many static colliders laid out in a row, the layout that once made every
// load cost the square of the count (Bullet's broadphase tree grew into a chain, and tearing the
// scene down searched the whole list of roots for each object).
//
// For 5,000, 20,000 and 80,000 colliders: parse and check the scene text, build it (every collider
// enters the physics world), run three frames (two physics steps; the first moves every static
// proxy into the broadphase's fixed tree) and tear it down. The
// times should grow as the count does: four times the colliders, about four times the time.
//
//   static_colliders_bench            all three counts
//   static_colliders_bench 20000      one count (for /usr/bin/time -v)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/log/log_system.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene/scene_loader.h"
#include "platform/platform.h"

namespace {

using namespace barrage;
using Clock = std::chrono::steady_clock;

std::string rowOfColliders(int count) {
    std::string json = R"({"format": 1, "name": "row", "objects": [)";
    for (int i = 0; i < count; ++i) {
        if (i) json += ",";
        json += R"({"name": "c)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i) +
                R"(, 0, 0], "collider": {"shape": "box"}})";
    }
    return json + "]}";
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Times {
    double parse = 0, build = 0, frame = 0, teardown = 0;
    double total() const { return parse + build + frame + teardown; }
};

Times measure(int count) {
    const std::string json = rowOfColliders(count);
    Registry registry;
    LogSystem log({.console = false});
    Times t;
    auto engine = std::make_unique<Engine>(registry, log, PrefsStore::inMemory(), makeNullAudioDevice());
    const auto t0 = Clock::now();
    auto def = std::make_shared<SceneDef>();
    LoadErrors errors;
    if (!loadSceneText(json, "row.json", registry, *def, errors)) {
        std::fprintf(stderr, "the bench scene does not load: %s\n", errors.lines.empty() ? "" : errors.lines[0].c_str());
        std::exit(1);
    }
    const auto t1 = Clock::now();
    engine->startSceneDef(def, 0);
    const auto t2 = Clock::now();
    const FrameInput in;
    for (int i = 0; i < 3; ++i) engine->runFrame(in);  // two physics steps
    const auto t3 = Clock::now();
    engine.reset();
    const auto t4 = Clock::now();
    t.parse = seconds(t0, t1);
    t.build = seconds(t1, t2);
    t.frame = seconds(t2, t3);
    t.teardown = seconds(t3, t4);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts = {5000, 20000, 80000};
    if (argc > 1) counts = {std::atoi(argv[1])};
    std::printf("%9s %9s %9s %9s %9s %9s %12s\n", "colliders", "parse s", "build s", "frames s", "clear s", "total s",
                "us/collider");
    for (int n : counts) {
        const Times t = measure(n);
        std::printf("%9d %9.3f %9.3f %9.3f %9.3f %9.3f %12.2f\n", n, t.parse, t.build, t.frame, t.teardown, t.total(),
                    t.total() / n * 1e6);
    }
    return 0;
}
