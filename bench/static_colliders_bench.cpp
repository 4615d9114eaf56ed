// Loading a scene of many static colliders laid out in a row, the layout that once made every
// load cost the square of the count (Bullet's broadphase tree grew into a chain, tearing the scene
// down searched the whole list of roots for each object, and the second step after load sorted
// every unmoved collider into the broadphase's fixed tree).
//
// At 500, 5,000, 50,000 and 100,000 colliders: parse and check the scene text, build it (every
// collider enters the physics world), the first three physics steps (one frame of one fixed step
// each) and tear-down, each as milliseconds per 1,000 colliders, which stay flat or fall when the
// time grows linearly. 64 of the colliders are balls rolling along the row, the same moving work at
// every size, so a step has a cost of its own: "steady" is the median step of frames 40 to 160.
// "worst/steady" is the largest of the first 160 steps after load against its load's steady step,
// each step's ratio taken as its median over the loads, which should stay within 2 ("at" is the
// step): a hitch the load leaves comes back at the same step of every load, while a moment the
// machine gives to others does not, and a load that ran on a slower core as a whole is measured
// against its own steady step (the largest single step of each load against its steady step is in
// brackets, lowest and highest). "still" is a
// steady step of the row alone, with nothing moving, which the number of static colliders should
// not change. Each size runs --windows times (3 unless told); the other figures are the medians
// over the loads. Times are the
// bench thread's CPU time (user and system, page faults included), so a machine shared with other
// work does not lend its waits to the figures.
//
//   static_colliders_bench                  all four sizes, each in a process of its own
//   static_colliders_bench 50000            one size (for /usr/bin/time -v)
//   static_colliders_bench --windows 5 ...  five loads of each size
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/log/log_system.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene/scene_loader.h"
#include "platform/platform.h"

namespace {

using namespace barrage;
// The calling thread's CPU time.
struct Clock {
    using time_point = double;  // milliseconds
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    }
};

constexpr int kMovers = 64;
constexpr int kFirstSteps = 3;
constexpr int kSteadyFrom = 40;
constexpr int kFramesAfterLoad = 160;
constexpr float kStep = 0.02f;  // the scene's fixed step: one frame of it is one physics step

// `count` colliders in all: the row of boxes, then `movers` balls on it rolling along, each with a
// stretch of the row of its own that it does not leave in the frames measured.
std::string rowOfColliders(int count, int movers) {
    const int statics = count - movers;
    std::string json = R"({"format": 1, "name": "row", "objects": [)";
    for (int i = 0; i < statics; ++i) {
        if (i) json += ",";
        json += R"({"name": "c)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i) +
                R"(, 0, 0], "collider": {"shape": "box"}})";
    }
    for (int i = 0; i < movers; ++i) {
        const double x = double(statics) / movers * (i + 0.1);
        json += R"(, {"name": "m)" + std::to_string(i) + R"(", "position": [)" + std::to_string(x) +
                R"(, 1, 0], "body": {"velocity": [1.5, 0, 0]}, "collider": {"shape": "sphere"}})";
    }
    return json + "]}";
}

double ms(Clock::time_point a, Clock::time_point b) { return b - a; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Load {
    double parse = 0, build = 0, teardown = 0;
    double first[kFirstSteps] = {};
    double steady = 0, worst = 0;
    std::vector<double> steps;
};

// Frames of one fixed step each after the build, timed one by one.
std::vector<double> stepTimes(Engine& engine, int frames) {
    FrameInput in;
    in.dt = kStep;
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        engine.runFrame(in);
        times.push_back(ms(t0, Clock::now()));
    }
    return times;
}

Load measure(int count, int movers) {
    const std::string json = rowOfColliders(count, movers);
    Registry registry;
    LogConfig quiet;
    quiet.console = false;
    LogSystem log(quiet);
    Load l;
    auto engine = std::make_unique<Engine>(registry, log, PrefsStore::inMemory(), makeNullAudioDevice());
    const auto t0 = Clock::now();
    auto def = std::make_shared<SceneDef>();
    LoadErrors errors;
    if (!loadSceneText(json, "row.json", registry, *def, errors)) {
        std::fprintf(stderr, "the bench scene does not load: %s\n",
                     errors.lines.empty() ? "" : errors.lines[0].c_str());
        std::exit(1);
    }
    const auto t1 = Clock::now();
    engine->startSceneDef(def, 0);
    const auto t2 = Clock::now();
    const std::vector<double> steps = stepTimes(*engine, kFramesAfterLoad);
    const auto t3 = Clock::now();
    engine.reset();
    const auto t4 = Clock::now();
    l.parse = ms(t0, t1);
    l.build = ms(t1, t2);
    l.teardown = ms(t3, t4);
    for (int i = 0; i < kFirstSteps; ++i) l.first[i] = steps[i];
    l.steady = median({steps.begin() + kSteadyFrom, steps.end()});
    l.worst = *std::max_element(steps.begin(), steps.end());
    l.steps = steps;
    return l;
}

void usage() {
    std::fprintf(stderr,
                 "usage: static_colliders_bench [--windows N] [COLLIDERS]\n"
                 "  COLLIDERS from %d to 100000 (all four sizes when not given)\n",
                 kMovers + 1);
    std::exit(2);
}

int positive(const char* text, int least) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v < least || v > 100000) usage();
    return static_cast<int>(v);
}

void reportSize(int n, int windows) {
    std::vector<double> parse, build, teardown, steady, still, ratio, first[kFirstSteps];
    std::vector<std::vector<double>> ratiosByFrame(kFramesAfterLoad);
    for (int w = 0; w < windows; ++w) {
        const Load l = measure(n, kMovers);
        const double k = 1000.0 / n;
        parse.push_back(l.parse * k);
        build.push_back(l.build * k);
        teardown.push_back(l.teardown * k);
        for (int i = 0; i < kFirstSteps; ++i) first[i].push_back(l.first[i] * k);
        steady.push_back(l.steady);
        for (int f = 0; f < kFramesAfterLoad; ++f) ratiosByFrame[f].push_back(l.steps[f] / l.steady);
        ratio.push_back(l.worst / l.steady);
        still.push_back(measure(n, 0).steady);
    }
    double worst = 0;
    int worstAt = 0;
    for (int f = 0; f < kFramesAfterLoad; ++f)
        if (const double r = median(ratiosByFrame[f]); r > worst) worst = r, worstAt = f + 1;
    std::printf("%9d %7.3f %7.3f %7.4f %7.4f %7.4f %7.3f %8.4f %8.4f %5.2f %4d [%.2f-%.2f]\n", n,
                median(parse), median(build), median(first[0]), median(first[1]), median(first[2]),
                median(teardown), median(steady), median(still), worst, worstAt,
                *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts = {500, 5000, 50000, 100000};
    int windows = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--windows") && i + 1 < argc)
            windows = positive(argv[++i], 1);
        else if (argv[i][0] != '-')
            counts = {positive(argv[i], kMovers + 1)};
        else
            usage();
    }
    std::printf("ms per 1,000 colliders (median of %d loads)           one step, ms\n", windows);
    std::printf("%9s %7s %7s %7s %7s %7s %7s %8s %8s %12s %4s\n", "colliders", "parse", "build", "step 1",
                "step 2", "step 3", "clear", "steady", "still", "worst/steady", "at");
    // Each size in a process of its own: the heap a larger scene leaves behind would shape the next.
    for (int n : counts) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) {
            reportSize(n, windows);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the run of %d colliders failed\n", n);
            return 1;
        }
    }
    return 0;
}
