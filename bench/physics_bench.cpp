// The engine's frame cost against raw Bullet stepping the same world.
//
// Scenario: 20 emitters each spawn a sphere body every 0.5 s of game time, push it once with a
// continuous force of 350 along the emitter's up axis, and never remove it. Both sides run the
// same fixed step (0.02 s) from 1/60 s frames; at 1,000, 2,000 and 4,000 bodies the next 120
// frames are timed. Each side runs in a child process of its own so peak memory is its own.
//
//   physics_bench            both sides and the ratios
//   physics_bench engine     one side (for /usr/bin/time -v); also: raw
#include <btBulletDynamicsCommon.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/log/log_system.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene/scene_loader.h"
#include "platform/platform.h"

namespace {

using namespace barrage;
using Clock = std::chrono::steady_clock;

constexpr int kEmitters = 20;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = 0.02f;
constexpr float kPeriod = 0.5f;
constexpr float kPower = 350;
constexpr float kRadius = 0.25f;
constexpr int kTimedFrames = 120;
const std::vector<int> kCounts = {1000, 2000, 4000};

Vec3 emitterPosition(int i) { return {float(i % 10) * 6.0f - 27.0f, 1.0f, float(i / 10) * 6.0f - 3.0f}; }
Vec3 emitterTilt(int i) { return {float(i % 3) * 10.0f - 10.0f, 0, float(i % 5) * 8.0f - 16.0f}; }

class BenchEmitter : public Behaviour {
public:
    Handle<RigidBody> ball;
    static void describe(ClassBuilder<BenchEmitter>& c) { c.field("ball", &BenchEmitter::ball); }
    void start() override { startRoutine(emit()); }
    Routine emit() {
        for (;;) {
            co_await waitSeconds(kPeriod);
            Handle<RigidBody> copy = Objects::spawn(ball, object().position(), object().rotation());
            copy->addForce(object().up() * kPower);
        }
    }
};

std::string sceneJson() {
    std::string s = R"({"format": 1, "name": "bench",
      "templates": {"Ball": {"name": "Ball", "shape": "sphere", "scale": [0.5, 0.5, 0.5],
        "body": {"mass": 1, "ccd": true}, "collider": {"shape": "sphere"}}},
      "objects": [{"name": "Ground", "position": [0, -0.5, 0], "scale": [400, 1, 400], "shape": "box",
                   "collider": {}})";
    for (int i = 0; i < kEmitters; ++i) {
        Vec3 p = emitterPosition(i), t = emitterTilt(i);
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      R"(, {"name": "Emitter %d", "position": [%g, %g, %g], "rotation": [%g, %g, %g],)"
                      R"( "behaviours": [{"type": "BenchEmitter", "ball": "$Ball"}]})",
                      i, p.x, p.y, p.z, t.x, t.y, t.z);
        s += buf;
    }
    return s + "]}";
}

struct Sample {
    int bodies = 0;
    double msPerFrame = 0;
};

// Runs frames until each count is reached, then times the next frames. `frame` runs one frame;
// `bodies` counts what is simulated.
template <class Frame, class Bodies>
std::vector<Sample> measure(Frame&& frame, Bodies&& bodies) {
    std::vector<Sample> out;
    for (int target : kCounts) {
        while (bodies() < target) frame();
        auto t0 = Clock::now();
        for (int i = 0; i < kTimedFrames; ++i) frame();
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kTimedFrames;
        out.push_back({bodies(), ms});
    }
    return out;
}

std::vector<Sample> runEngine() {
    Registry registry;
    registry.add<BenchEmitter>("BenchEmitter");
    LogConfig logConfig;
    LogSystem log(logConfig);
    Engine engine(registry, log, PrefsStore::inMemory(), makeNullAudioDevice());
    auto def = std::make_shared<SceneDef>();
    LoadErrors errors;
    if (!loadSceneText(sceneJson(), "bench.json", registry, *def, errors)) {
        for (auto& l : errors.lines) std::fprintf(stderr, "%s\n", l.c_str());
        std::exit(2);
    }
    engine.startSceneDef(def, 0);
    return measure(
        [&] {
            FrameInput in;
            in.dt = kFrame;
            engine.runFrame(in);
        },
        [&] { return int(engine.physics()->bodyCount()) - 1; });
}

btScalar meanFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) / 2;
}
btScalar meanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) / 2;
}

// The same world written straight against Bullet, with the settings the engine gives it (material
// mixing, angular drag, continuous collision), so both sides simulate the same thing.
std::vector<Sample> runRaw() {
    gCalculateCombinedFrictionCallback = &meanFriction;
    gCalculateCombinedRestitutionCallback = &meanRestitution;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});
    btBoxShape groundShape({200, 0.5f, 200});
    btRigidBody ground(0, nullptr, &groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
    world.addRigidBody(&ground);
    btSphereShape ballShape(kRadius);
    btVector3 inertia;
    ballShape.calculateLocalInertia(1, inertia);
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> balls;
    double time = 0, accumulator = 0, nextSpawn = kPeriod;
    auto frame = [&] {
        time += kFrame;
        accumulator += kFrame;
        int steps = 0;
        while (accumulator + 1e-9 >= kStep && steps < 5) {
            world.stepSimulation(kStep, 0, kStep);
            accumulator -= kStep;
            ++steps;
        }
        if (time >= nextSpawn) {
            nextSpawn += kPeriod;
            for (int i = 0; i < kEmitters; ++i) {
                Vec3 p = emitterPosition(i);
                Quat q = Quat::fromEulerDegrees(emitterTilt(i));
                Vec3 up = q.rotate({0, 1, 0});
                states.push_back(std::make_unique<btDefaultMotionState>(
                    btTransform(btQuaternion(q.x, q.y, q.z, q.w), {p.x, p.y, p.z})));
                btRigidBody::btRigidBodyConstructionInfo info(1, states.back().get(), &ballShape, inertia);
                info.m_angularDamping = 1.0f - std::exp(-0.05f);
                balls.push_back(std::make_unique<btRigidBody>(info));
                btRigidBody* b = balls.back().get();
                b->setCcdMotionThreshold(kRadius * 0.5f);
                b->setCcdSweptSphereRadius(kRadius * 0.5f);
                world.addRigidBody(b);
                b->applyCentralForce({up.x * kPower, up.y * kPower, up.z * kPower});
            }
        }
    };
    auto samples = measure(frame, [&] { return int(balls.size()); });
    for (auto& b : balls) world.removeRigidBody(b.get());
    world.removeRigidBody(&ground);
    return samples;
}

void printSide(const char* side, const std::vector<Sample>& samples) {
    for (const Sample& s : samples) std::printf("%s %d %.6f\n", side, s.bodies, s.msPerFrame);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s peak-kb %ld\n", side, usage.ru_maxrss);
}

struct Child {
    std::vector<Sample> samples;
    long peakKb = 0;
};

Child runChild(const char* self, const char* side) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        execl(self, self, side, nullptr);
        _exit(127);
    }
    close(fds[1]);
    Child c;
    FILE* in = fdopen(fds[0], "r");
    char name[32];
    char second[32];
    double value;
    while (std::fscanf(in, "%31s %31s %lf", name, second, &value) == 3) {
        if (std::strcmp(second, "peak-kb") == 0)
            c.peakKb = long(value);
        else
            c.samples.push_back({std::atoi(second), value});
    }
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "engine") == 0) {
        printSide("engine", runEngine());
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "raw") == 0) {
        printSide("raw", runRaw());
        return 0;
    }
    Child raw = runChild("/proc/self/exe", "raw");
    Child engine = runChild("/proc/self/exe", "engine");
    if (raw.samples.size() != kCounts.size() || engine.samples.size() != kCounts.size()) {
        std::fprintf(stderr, "a side failed to run\n");
        return 1;
    }
    std::printf("%8s %16s %16s %8s\n", "bodies", "raw ms/frame", "engine ms/frame", "ratio");
    for (std::size_t i = 0; i < kCounts.size(); ++i)
        std::printf("%8d %16.3f %16.3f %8.3f\n", engine.samples[i].bodies, raw.samples[i].msPerFrame,
                    engine.samples[i].msPerFrame, engine.samples[i].msPerFrame / raw.samples[i].msPerFrame);
    std::printf("peak memory: raw %ld KiB, engine %ld KiB, ratio %.3f\n", raw.peakKb, engine.peakKb,
                double(engine.peakKb) / double(raw.peakKb));
    return 0;
}
