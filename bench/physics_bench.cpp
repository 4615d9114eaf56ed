// The engine's frame cost against the leanest honest use of Bullet stepping the same world.
//
// Scenario: 20 emitters each spawn a sphere body every 0.5 s of game time, push it once with a
// continuous force of 350 along the emitter's up axis, and never remove it. Both sides run the same
// fixed step (0.02 s) from 1/60 s frames. The raw side uses Bullet as a lean program would: no
// motion states, bounds refreshed only for bodies that move (setForceUpdateAllAabbs(false)), with
// the engine's material mixing, angular drag and continuous collision, and its ground in the
// broadphase alone, straight in its fixed tree, as the engine keeps scenery. So both sides build the
// same trees, meet contacts in the same order and simulate the same world bit for bit: the table
// says at each count whether every ball's pose is the same on both sides. (A ground that went the
// usual way, through the tree of movers, shaped that tree otherwise, and from about 280 balls on
// the two piles drifted apart into different work.)
//
// Each side runs in a child process of its own, so its memory is its own. At each count both grow
// their worlds side by side, then time windows of frames together: a window is F frames of each side
// taken in turns, frame by frame (raw, engine, engine, raw, ...: each goes first every other time),
// both on the same CPU, so the machine's noise falls on both alike. On a shared machine one core
// can run markedly slower than another for seconds at a time: sides on different cores, or windows
// taken one after the other, measured that as ±30 % between pairs. A frame's cost is the CPU time of
// the thread that runs it (both sides run on one thread), which leaves out time the machine gives to
// others; the wall-clock ratio is shown beside it. Each window gives a ratio; the table shows the
// median ratio with the smallest and largest. Memory: each child's peak resident set (VmHWM), whole
// and above what the process held before it built anything (its libraries and the engine's own).
//
//   physics_bench [--windows N] [--frames N] [--counts A,B,...] [--seed N] [--cpu N]
//   physics_bench engine|raw [--windows N] [--frames N] [--counts ...]   one side alone, its windows
//                                                                        (for perf or /usr/bin/time -v)
#include <btBulletDynamicsCommon.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/log/log_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/scenery_broadphase.h"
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

struct Options {
    int windows = 7;
    int frames = 120;
    std::vector<int> counts = {1000, 2000, 4000, 8000};
};

Vec3 emitterPosition(int i) { return {float(i % 10) * 6.0f - 27.0f, 1.0f, float(i / 10) * 6.0f - 3.0f}; }
// A seed tilts every emitter a little further: another pile of the same scene, for a ratio that does
// not rest on one pile's luck.
int gSeed = 0;
// The CPU both sides time their frames on (they grow anywhere).
int gCpu = -1;
float asWritten(float v) {
    // The tilt as the scene text gives it to the engine, so the raw side uses the very same number.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return std::strtof(buf, nullptr);
}
Vec3 emitterTilt(int i) {
    return {asWritten(float(i % 3) * 10.0f - 10.0f + 0.37f * float(gSeed)), 0, float(i % 5) * 8.0f - 16.0f};
}

// Resident set now and at its peak, in KiB.
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    return 0;
}

// FNV-1a over the bits of the balls' poses, in the order they were made.
class PoseDigest {
public:
    void add(Vec3 p, Quat q) {
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
            std::uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            for (int i = 0; i < 4; ++i) value_ = (value_ ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
        }
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

class Side {
public:
    virtual ~Side() = default;
    virtual void frame() = 0;
    virtual int bodies() = 0;
    virtual std::uint64_t poses() = 0;
};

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

class EngineSide : public Side {
public:
    EngineSide()
        : log_(logConfig_), engine_(registry(), log_, PrefsStore::inMemory(), makeNullAudioDevice()) {
        auto def = std::make_shared<SceneDef>();
        LoadErrors errors;
        if (!loadSceneText(sceneJson(), "bench.json", registry(), *def, errors)) {
            for (auto& l : errors.lines) std::fprintf(stderr, "%s\n", l.c_str());
            std::exit(2);
        }
        engine_.startSceneDef(def, 0);
    }
    void frame() override {
        FrameInput in;
        in.dt = kFrame;
        engine_.runFrame(in);
    }
    int bodies() override { return int(engine_.physics()->bodyCount()) - 1; }
    std::uint64_t poses() override {
        // The ground is body 1; the balls follow in the order they were spawned (none is removed).
        PoseDigest d;
        const auto n = std::uint32_t(engine_.physics()->bodyCount());
        for (std::uint32_t id = 2; id <= n; ++id) {
            Vec3 p;
            Quat q;
            engine_.physics()->getTransform(id, p, q);
            d.add(p, q);
        }
        return d.value();
    }

private:
    static Registry& registry() {
        static Registry r = [] {
            Registry x;
            x.add<BenchEmitter>("BenchEmitter");
            return x;
        }();
        return r;
    }
    LogConfig logConfig_;
    LogSystem log_;
    Engine engine_;
};

btScalar meanFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) / 2;
}
btScalar meanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) / 2;
}

class RawSide : public Side {
public:
    RawSide() {
        gCalculateCombinedFrictionCallback = &meanFriction;
        gCalculateCombinedRestitutionCallback = &meanRestitution;
        world_.setGravity({0, -9.81f, 0});
        world_.setForceUpdateAllAabbs(false);
        // The ground lives in the broadphase alone, out of the list of bodies the world walks each
        // step, as the engine keeps its scenery.
        ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
        btVector3 lo, hi;
        groundShape_.getAabb(ground_.getWorldTransform(), lo, hi);
        FixedProxyDesc ground;
        ground.aabbMin = lo;
        ground.aabbMax = hi;
        ground.userPtr = &ground_;
        ground.group = btBroadphaseProxy::StaticFilter;
        ground.mask = btBroadphaseProxy::DefaultFilter | btBroadphaseProxy::SensorTrigger;
        ground_.setBroadphaseHandle(broadphase_.createFixedProxy(ground));
        ground_.setActivationState(ISLAND_SLEEPING);
        ballShape_.calculateLocalInertia(1, inertia_);
    }
    ~RawSide() override {
        for (auto& b : balls_) world_.removeRigidBody(b.get());
        broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(ground_.getBroadphaseHandle(),
                                                                   &dispatcher_);
        broadphase_.destroyProxy(ground_.getBroadphaseHandle(), &dispatcher_);
    }
    void frame() override {
        time_ += kFrame;
        accumulator_ += kFrame;
        int steps = 0;
        while (accumulator_ + 1e-9 >= kStep && steps < 5) {
            world_.stepSimulation(kStep, 0, kStep);
            accumulator_ -= kStep;
            ++steps;
        }
        if (time_ < nextSpawn_) return;
        nextSpawn_ += kPeriod;
        for (int i = 0; i < kEmitters; ++i) {
            Vec3 p = emitterPosition(i);
            Quat q = Quat::fromEulerDegrees(emitterTilt(i));
            Vec3 up = q.rotate({0, 1, 0});
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &ballShape_, inertia_);
            // Normalised as the engine hands rotations to Bullet: a last-bit difference in one
            // spawn grows into a different pile, and the two sides would time different work.
            info.m_startWorldTransform =
                btTransform(btQuaternion(q.x, q.y, q.z, q.w).normalized(), {p.x, p.y, p.z});
            info.m_angularDamping = 1.0f - std::exp(-0.05f);
            balls_.push_back(std::make_unique<btRigidBody>(info));
            btRigidBody* b = balls_.back().get();
            b->setCcdMotionThreshold(kRadius * 0.5f);
            b->setCcdSweptSphereRadius(kRadius * 0.5f);
            world_.addRigidBody(b);
            b->applyCentralForce({up.x * kPower, up.y * kPower, up.z * kPower});
        }
    }
    int bodies() override { return int(balls_.size()); }
    std::uint64_t poses() override {
        PoseDigest d;
        for (const auto& b : balls_) {
            // Read as the engine's getTransform reads a body.
            const btTransform& t = b->getWorldTransform();
            const btQuaternion q = t.getRotation();
            d.add({t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()}, {q.x(), q.y(), q.z(), q.w()});
        }
        return d.value();
    }

private:
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    SceneryBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btBoxShape groundShape_{{200, 0.5f, 200}};
    btRigidBody ground_{0, nullptr, &groundShape_};
    btSphereShape ballShape_{kRadius};
    btVector3 inertia_;
    std::vector<std::unique_ptr<btRigidBody>> balls_;
    double time_ = 0, accumulator_ = 0, nextSpawn_ = kPeriod;
};

std::unique_ptr<Side> makeSide(const std::string& name) {
    if (name == "engine") return std::make_unique<EngineSide>();
    return std::make_unique<RawSide>();
}

void grow(Side& side, int target) {
    while (side.bodies() < target) side.frame();
}

double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Window {
    double cpuMs = 0;  // the frame's own thread's time: what others running on the machine leave out
    double wallMs = 0;
};

Window timeWindow(Side& side, int frames) {
    auto t0 = Clock::now();
    double c0 = threadMs();
    for (int i = 0; i < frames; ++i) side.frame();
    double cpu = threadMs() - c0;
    double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return {cpu / frames, wall / frames};
}

void runOn(const cpu_set_t& cpus) { sched_setaffinity(0, sizeof cpus, &cpus); }

// A child's side of the conversation: one command a line on stdin, one answer a line on stdout.
//   grow N -> bodies pose-digest      time F -> cpu-ms wall-ms (a frame)      memory -> peak-kb base-kb
int serve(const std::string& name) {
    const long baseKb = statusKb("VmRSS:");
    cpu_set_t anywhere, timing;
    sched_getaffinity(0, sizeof anywhere, &anywhere);
    CPU_ZERO(&timing);
    CPU_SET(gCpu, &timing);
    std::unique_ptr<Side> side = makeSide(name);
    char command[16];
    long value = 0;
    while (std::scanf("%15s", command) == 1) {
        if (std::strcmp(command, "memory") == 0) {
            std::printf("%ld %ld\n", statusKb("VmHWM:"), baseKb);
        } else if (std::scanf("%ld", &value) != 1) {
            return 2;
        } else if (std::strcmp(command, "grow") == 0) {
            runOn(anywhere);
            grow(*side, int(value));
            std::printf("%d %llu\n", side->bodies(), static_cast<unsigned long long>(side->poses()));
        } else {
            runOn(timing);
            Window w = timeWindow(*side, int(value));
            std::printf("%.6f %.6f\n", w.cpuMs, w.wallMs);
        }
        std::fflush(stdout);
    }
    return 0;
}

struct Child {
    pid_t pid = -1;
    FILE* to = nullptr;
    FILE* from = nullptr;

    void send(const std::string& line) {
        std::fprintf(to, "%s\n", line.c_str());
        std::fflush(to);
    }
};

Child startChild(const char* side) {
    int down[2], up[2];
    // Close-on-exec, so the second child does not hold the first one's pipes open.
    if (pipe2(down, O_CLOEXEC) != 0 || pipe2(up, O_CLOEXEC) != 0) {
        std::perror("pipe");
        std::exit(3);
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(down[0], STDIN_FILENO);
        dup2(up[1], STDOUT_FILENO);
        close(down[0]), close(down[1]), close(up[0]), close(up[1]);
        const std::string seed = std::to_string(gSeed), cpu = std::to_string(gCpu);
        execl("/proc/self/exe", "physics_bench", "--serve", side, seed.c_str(), cpu.c_str(), nullptr);
        _exit(127);
    }
    close(down[0]);
    close(up[1]);
    return {pid, fdopen(down[1], "w"), fdopen(up[0], "r")};
}

void failed(const char* side) {
    std::fprintf(stderr, "physics_bench: the %s side stopped answering\n", side);
    std::exit(3);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A frame of one side, timed by itself.
Window timeFrame(Child& c, const char* name) {
    Window w;
    c.send("time 1");
    if (std::fscanf(c.from, "%lf %lf", &w.cpuMs, &w.wallMs) != 2) failed(name);
    return w;
}

int compare(const Options& o) {
    Child raw = startChild("raw"), engine = startChild("engine");
    std::printf("timing on CPU %d\n", gCpu);
    std::printf("%8s %10s %10s %8s %14s %11s %11s\n", "bodies", "raw ms", "engine ms", "ratio", "min-max",
                "wall ratio", "same world");
    for (int count : o.counts) {
        // Both grow at once, each on its own core: the growing is not timed.
        raw.send("grow " + std::to_string(count));
        engine.send("grow " + std::to_string(count));
        int rawBodies = 0, engineBodies = 0;
        unsigned long long rawPoses = 0, enginePoses = 0;
        if (std::fscanf(raw.from, "%d %llu", &rawBodies, &rawPoses) != 2) failed("raw");
        if (std::fscanf(engine.from, "%d %llu", &engineBodies, &enginePoses) != 2) failed("engine");
        const bool same = rawBodies == engineBodies && rawPoses == enginePoses;
        std::vector<double> rawMs, engineMs, ratios, wallRatios;
        for (int w = 0; w < o.windows; ++w) {
            Window r, e;
            for (int f = 0; f < o.frames; ++f) {
                const bool rawFirst = f % 2 == 0;
                const Window first = rawFirst ? timeFrame(raw, "raw") : timeFrame(engine, "engine");
                const Window second = rawFirst ? timeFrame(engine, "engine") : timeFrame(raw, "raw");
                const Window& fr = rawFirst ? first : second;
                const Window& fe = rawFirst ? second : first;
                r.cpuMs += fr.cpuMs / o.frames;
                r.wallMs += fr.wallMs / o.frames;
                e.cpuMs += fe.cpuMs / o.frames;
                e.wallMs += fe.wallMs / o.frames;
            }
            rawMs.push_back(r.cpuMs);
            engineMs.push_back(e.cpuMs);
            ratios.push_back(e.cpuMs / r.cpuMs);
            wallRatios.push_back(e.wallMs / r.wallMs);
        }
        auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("%8d %10.3f %10.3f %8.3f %7.3f-%.3f %11.3f %11s\n", engineBodies, median(rawMs),
                    median(engineMs), median(ratios), *lo, *hi, median(wallRatios), same ? "yes" : "NO");
        std::fflush(stdout);
    }
    long peak[2] = {}, base[2] = {};
    raw.send("memory");
    engine.send("memory");
    if (std::fscanf(raw.from, "%ld %ld", &peak[0], &base[0]) != 2) failed("raw");
    if (std::fscanf(engine.from, "%ld %ld", &peak[1], &base[1]) != 2) failed("engine");
    for (Child* c : {&raw, &engine}) {
        std::fclose(c->to);
        std::fclose(c->from);
        int status = 0;
        waitpid(c->pid, &status, 0);
    }
    std::printf("peak memory: raw %ld KiB, engine %ld KiB, ratio %.3f\n", peak[0], peak[1],
                double(peak[1]) / double(peak[0]));
    std::printf("peak above start: raw %ld KiB, engine %ld KiB, ratio %.3f\n", peak[0] - base[0],
                peak[1] - base[1], double(peak[1] - base[1]) / double(peak[0] - base[0]));
    return 0;
}

int alone(const std::string& name, const Options& o) {
    std::unique_ptr<Side> side = makeSide(name);
    for (int count : o.counts) {
        grow(*side, count);
        std::vector<double> ms;
        for (int w = 0; w < o.windows; ++w) ms.push_back(timeWindow(*side, o.frames).cpuMs);
        std::printf("%s %d bodies: %.3f ms a frame (median of %d windows)\n", name.c_str(), side->bodies(),
                    median(ms), o.windows);
    }
    std::printf("%s peak memory %ld KiB\n", name.c_str(), statusKb("VmHWM:"));
    return 0;
}

int usage(const std::string& problem) {
    std::fprintf(stderr,
                 "physics_bench: %s\n"
                 "usage: physics_bench [engine|raw] [--windows N] [--frames N] [--counts A,B,...] [--seed N] "
                 "[--cpu N]\n",
                 problem.c_str());
    return 2;
}

bool positive(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end || v <= 0 || v > 10'000'000) return false;
    out = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--serve") == 0) {
        gSeed = std::atoi(argv[3]);
        gCpu = std::atoi(argv[4]);
        return serve(argv[2]);
    }
    Options o;
    std::string side;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "engine" || a == "raw") {
            side = a;
            continue;
        }
        if (i + 1 >= argc) return usage(a + " needs a value");
        const char* v = argv[++i];
        if (a == "--windows") {
            if (!positive(v, o.windows)) return usage("--windows takes a whole number above 0");
        } else if (a == "--seed") {
            if (!positive(v, gSeed) && std::strcmp(v, "0") != 0) return usage("--seed takes a whole number");
            if (std::strcmp(v, "0") == 0) gSeed = 0;
        } else if (a == "--cpu") {
            cpu_set_t allowed;
            sched_getaffinity(0, sizeof allowed, &allowed);
            char* end = nullptr;
            const long n = std::strtol(v, &end, 10);
            if (end == v || *end || n < 0 || n >= CPU_SETSIZE || !CPU_ISSET(int(n), &allowed))
                return usage("--cpu takes the number of a CPU this process may run on");
            gCpu = int(n);
        } else if (a == "--frames") {
            if (!positive(v, o.frames)) return usage("--frames takes a whole number above 0");
        } else if (a == "--counts") {
            o.counts.clear();
            std::string list = v;
            for (std::size_t start = 0; start <= list.size();) {
                std::size_t comma = std::min(list.find(',', start), list.size());
                int n = 0;
                if (!positive(list.substr(start, comma - start).c_str(), n))
                    return usage("--counts takes whole numbers above 0 joined by commas");
                o.counts.push_back(n);
                start = comma + 1;
            }
        } else {
            return usage("unknown option " + a);
        }
    }
    if (gCpu < 0) {
        // The last CPU it may use: the first ones tend to take the machine's interrupts.
        cpu_set_t allowed;
        sched_getaffinity(0, sizeof allowed, &allowed);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &allowed)) gCpu = c;
    }
    return side.empty() ? compare(o) : alone(side, o);
}
