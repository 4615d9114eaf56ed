// A long cannon level stays bounded: ten minutes of game time, headless, with every cannon firing
// and "Finish" walls cleaning the shots up. Prints the scene's object count, the physics bodies
// and the process's memory every 30 s of game time; both must level off once the first shots
// reach the walls.
//
// Scenario: the game's own classes in an arena 60 units wide, walled by "Finish" volumes: 12
// `fire1` (every 0.5 s), 12 `fire` (every 1.5 s) and 12 `Fire2` (every 1.5 s) whose muzzles follow
// a target that circles the arena (half with `Look`, half with `Cannontreger`). Shots are "Enemy"
// triggers with `Destroy` and continuous collision; every shot spawns a sound copy that plays the
// shipped 0.9 s clip and is removed after it.
//
// Runaway: the same 36 cannons with `wait` 0.0001 (a shot every frame) and no `Destroy` in the
// shot template, so nothing is ever removed but the sound copies: the scene fills to its limit of
// spawned objects, where objects and memory must stay flat, each refused kind of spawn logs one
// line, and a keyboard player on a floor of its own still walks when Right is held at the end.
//
//   cannon_bench                       the table, then the summary
//   cannon_bench MINUTES               a shorter or longer run
//   cannon_bench --runaway [MINUTES]   the runaway level
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/log/log_system.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene/scene_loader.h"
#include "game/register_classes.h"
#include "platform/platform.h"

namespace {

using namespace barrage;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kPerKind = 12;
constexpr double kReportEvery = 30;  // seconds of game time

// Circles the arena, so aimed muzzles keep turning.
class BenchTarget : public Behaviour {
public:
    static void describe(ClassBuilder<BenchTarget>&) {}
    void update() override {
        double t = Time::time();
        object().setPosition({float(18 * std::cos(t * 0.3)), 2, float(18 * std::sin(t * 0.3))});
    }
};

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

bool gRunaway = false;

std::string cannonJson(const char* cls, int i, float x, float z) {
    const bool aimed = std::string(cls) == "Fire2";
    const char* sound = aimed ? "Cannon2" : "Cannons";
    // Tilted muzzles spray the shots in every direction; aimed ones are turned every frame.
    float tiltX = float((i * 37) % 120) - 60, tiltZ = float((i * 53) % 120) - 60;
    char buf[768];
    std::snprintf(
        buf, sizeof buf,
        R"(, {"name": "%s %d", "position": [%g, 0.5, %g],)"
        R"( "behaviours": [{"type": "%s", "Fire": "$Shot", "where": "@m-%s-%d", "%s": "$Sound"%s}],)"
        R"( "children": [{"name": "Muzzle", "id": "m-%s-%d", "position": [0, 1, 0],)"
        R"( "rotation": [%g, 0, %g]%s}]})",
        cls, i, x, z, cls, cls, i, sound, gRunaway ? R"(, "wait": 0.0001)" : "", cls, i, aimed ? 0.0f : tiltX,
        aimed ? 0.0f : tiltZ,
        !aimed       ? ""
        : i % 2 == 0 ? R"(, "behaviours": [{"type": "Look", "game": "@target"}])"
                     : R"(, "behaviours": [{"type": "Cannontreger", "treget": "@target"}])");
    return buf;
}

std::string sceneJson() {
    std::string s = std::string(R"({"format": 1, "name": "cannon bench",
      "templates": {
        "Shot": {"name": "Shot", "tag": "Enemy", "shape": "sphere", "scale": [0.5, 0.5, 0.5],
                 "collider": {"shape": "sphere", "trigger": true},
                 "body": {"mass": 1, "gravity": false, "ccd": true}, "behaviours": [)") +
                    (gRunaway ? "" : R"({"type": "Destroy"})") + R"(]},
        "Sound": {"name": "Sound", "active": false, "audio": {"clip": "cannon_shot"}}},
      "objects": [
        {"name": "Ground", "tag": "Ground", "position": [0, -0.5, 0], "scale": [60, 1, 60], "shape": "box",
         "collider": {}},
        {"name": "Target", "id": "target", "position": [18, 2, 0], "behaviours": [{"type": "BenchTarget"}]},
        {"name": "Finish floor", "tag": "Finish", "position": [0, -20, 0], "scale": [200, 1, 200], "collider": {"trigger": true}},
        {"name": "Finish ceiling", "tag": "Finish", "position": [0, 30, 0], "scale": [200, 1, 200], "collider": {"trigger": true}},
        {"name": "Finish left", "tag": "Finish", "position": [-30, 5, 0], "scale": [1, 60, 200], "collider": {"trigger": true}},
        {"name": "Finish right", "tag": "Finish", "position": [30, 5, 0], "scale": [1, 60, 200], "collider": {"trigger": true}},
        {"name": "Finish back", "tag": "Finish", "position": [0, 5, 30], "scale": [200, 60, 1], "collider": {"trigger": true}},
        {"name": "Finish front", "tag": "Finish", "position": [0, 5, -30], "scale": [200, 60, 1], "collider": {"trigger": true}},
        {"name": "Far floor", "tag": "Ground", "position": [0, -0.5, 400], "scale": [40, 1, 4], "shape": "box", "collider": {}},
        {"name": "Player", "position": [0, 1.02, 400], "shape": "capsule", "collider": {"shape": "capsule"},
         "body": {"mass": 1, "friction": 0, "lockRotation": [true, true, true]},
         "behaviours": [{"type": "movePc", "ht": "@health"}]},
        {"name": "Health", "id": "health", "ui": {"type": "label"}})";
    const char* kinds[] = {"fire1", "fire", "Fire2"};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < kPerKind; ++i) {
            float x = float(i % 6) * 8 - 20, z = float(i / 6) * 8 + float(k) * 16 - 20;
            s += cannonJson(kinds[k], i, x, z);
        }
    return s + "]}";
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    if (argc > arg && std::string(argv[arg]) == "--runaway") gRunaway = true, ++arg;
    const double minutes = argc > arg ? std::atof(argv[arg]) : 10;
    if (!(minutes > 0) || argc > arg + 1) {
        std::fprintf(stderr, "usage: cannon_bench [--runaway] [MINUTES]  (a positive number)\n");
        return 2;
    }
    Registry registry;
    game::registerGameClasses(registry);
    registry.add<BenchTarget>("BenchTarget");
    LogConfig logConfig;
    logConfig.console = false;
    logConfig.memory = true;
    LogSystem log(logConfig);
    EngineOptions options;
    options.assetsDir = std::string(BARRAGE_SOURCE_DIR) + "/assets";
    Engine engine(registry, log, PrefsStore::inMemory(), makeNullAudioDevice(), options);
    auto def = std::make_shared<SceneDef>();
    LoadErrors errors;
    if (!loadSceneText(sceneJson(), "cannon_bench.json", registry, *def, errors)) {
        for (auto& l : errors.lines) std::fprintf(stderr, "%s\n", l.c_str());
        return 2;
    }
    engine.startSceneDef(def, 1);

    std::printf("%8s %9s %8s %10s %12s\n", "game s", "objects", "bodies", "RSS KiB", "ms/frame");
    const long frames = long(minutes * 60 / kFrame + 0.5);
    const long every = long(kReportEvery / kFrame + 0.5);
    std::size_t mostObjects = 0, objectsAt60 = 0;
    long rssAt60 = 0, rssMost = 0;
    auto t0 = Clock::now();
    FrameInput in;
    in.dt = kFrame;
    for (long f = 1; f <= frames; ++f) {
        engine.runFrame(in);
        std::size_t objects = engine.world().objectCount();
        mostObjects = std::max(mostObjects, objects);
        if (f % every == 0) {
            auto t1 = Clock::now();
            double ms = std::chrono::duration<double, std::milli>(t1 - t0).count() / double(every);
            t0 = t1;
            long rss = residentKb();
            std::printf("%8.0f %9zu %8zu %10ld %12.3f\n", engine.gameTime(), objects,
                        engine.physics()->bodyCount(), rss, ms);
            std::fflush(stdout);
            if (engine.gameTime() < 60.5) {
                objectsAt60 = objects;
                rssAt60 = rss;
            }
            rssMost = std::max(rssMost, rss);
        }
    }
    std::printf("\nmost objects at once: %zu (at 60 s: %zu); RSS at 60 s: %ld KiB, highest: %ld KiB\n",
                mostObjects, objectsAt60, rssAt60, rssMost);
    std::printf("errors logged: %zu\n", log.count("is none"));
    if (!gRunaway) return 0;

    std::size_t refusals = 0;
    for (const LogLine& l : log.lines())
        if (l.text.find("cannot spawn") != std::string::npos)
            ++refusals, std::printf("  %s\n", l.text.c_str());
    std::printf("spawn refusals logged: %zu lines; spawned objects now: %zu (the limit: %zu)\n", refusals,
                engine.spawnedObjects(), kMaxSpawnedObjects);
    // Still playable: the player walks while Right is held.
    GameObject* player = nullptr;
    for (const Handle<GameObject>& h : engine.world().roots())
        if (GameObject* o = engine.world().object(h); o && o->name() == "Player") player = o;
    if (!player) {
        std::printf("the player is gone\n");
        return 1;
    }
    const float x0 = player->position().x;
    auto w0 = Clock::now();
    for (int f = 0; f < 60; ++f) {
        FrameInput held;
        held.dt = kFrame;
        if (f == 0) held.setKey(Key::Right, true);
        engine.runFrame(held);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - w0).count() / 60;
    std::printf("the player walked %.2f units in 1 s of holding Right, at %.3f ms a frame\n",
                player->position().x - x0, ms);
    return 0;
}
