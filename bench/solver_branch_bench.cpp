// What one step of the solver's search costs, the way it branches today and the way it would in
// one process. A step takes a node of the beam, plays its plan up to the node's frame and tries six
// moves of eight frames from there.
//
//   forked       a copy of the process that holds the level at its first decision replays the
//                plan, then forks once a move (the solver's way: each move starts from the
//                replayed state, copied on write)
//   in process   with no copy of a running engine to branch from, each move builds a fresh engine
//                (which resets the class-wide fields), starts the level and replays the plan
//
// Both sides play the same frames of the level's shipped solution on one CPU, one run at a time;
// the medians over the repeats are printed per node and per move, for nodes 1, 4 and 8 seconds
// into the level. The solver also runs four copies at a time, which engines of one process,
// sharing the class-wide fields and one thread, could not.
//
//   solver_branch_bench                  level 20, 15 repeats
//   solver_branch_bench LEVEL [REPEATS]
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/core/headless_run.h"
#include "engine/input/input_script.h"
#include "engine/input/script_player.h"
#include "engine/log/log_system.h"
#include "engine/prefs/prefs_store.h"
#include "game/register_classes.h"

namespace {

using namespace barrage;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFirstDecision = 5;  // the solver's first decision frame
constexpr int kMoves = 6;
constexpr int kStepFrames = 8;

struct Level {
    Registry registry;
    std::unique_ptr<LogSystem> log;
    EngineOptions options;
    InputScript solution;
    int index = 0;
};

std::unique_ptr<Engine> startLevel(Level& l) {
    auto engine = std::make_unique<Engine>(l.registry, *l.log, PrefsStore::inMemory(), makeNullAudioDevice(),
                                           l.options);
    std::string why;
    if (!engine->loadSceneList(why) || !engine->startScene(l.index, why)) {
        std::fprintf(stderr, "solver_branch_bench: level %d: %s\n", l.index, why.c_str());
        std::exit(2);
    }
    return engine;
}

void playTo(Engine& engine, ScriptPlayer& script, std::int64_t frame) {
    while (std::int64_t(engine.frame()) < frame) runHeadlessFrame(engine, &script, kFrame);
}

void waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "solver_branch_bench: a forked run failed\n");
        std::exit(3);
    }
}

// The root holds the level at its first decision, with the script played that far.
double forkedNode(Engine& root, const ScriptPlayer& rootScript, std::int64_t nodeFrame) {
    const auto t0 = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ScriptPlayer script = rootScript;
        playTo(root, script, nodeFrame);
        for (int m = 0; m < kMoves; ++m) {
            const pid_t grandchild = ::fork();
            if (grandchild == 0) {
                ScriptPlayer step = script;
                playTo(root, step, nodeFrame + kStepFrames);
                ::_exit(0);
            }
            waitFor(grandchild);
        }
        ::_exit(0);
    }
    waitFor(child);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double inProcessNode(Level& l, std::int64_t nodeFrame) {
    const auto t0 = Clock::now();
    for (int m = 0; m < kMoves; ++m) {
        std::unique_ptr<Engine> engine = startLevel(l);
        ScriptPlayer script(l.solution);
        playTo(*engine, script, nodeFrame + kStepFrames);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    Level l;
    l.index = argc > 1 ? std::atoi(argv[1]) : 20;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 15;
    if (l.index < 1 || repeats < 1) {
        std::fprintf(stderr,
                     "usage: solver_branch_bench [LEVEL [REPEATS]]  (level from 1, repeats from 1)\n");
        return 2;
    }
    // One CPU for both sides and every copy: the first the process may use.
    cpu_set_t cpus;
    sched_getaffinity(0, sizeof cpus, &cpus);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &cpus)) {
            CPU_ZERO(&cpus);
            CPU_SET(c, &cpus);
            sched_setaffinity(0, sizeof cpus, &cpus);
            break;
        }
    game::registerGameClasses(l.registry);
    LogConfig logConfig;
    logConfig.console = false;
    logConfig.memory = false;
    l.log = std::make_unique<LogSystem>(logConfig);
    l.options.assetsDir = std::string(BARRAGE_SOURCE_DIR) + "/assets";
    char name[64];
    std::snprintf(name, sizeof name, "/assets/scenes/level%02d.solution", l.index);
    try {
        l.solution = InputScript::load(std::string(BARRAGE_SOURCE_DIR) + name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "solver_branch_bench: %s\n", e.what());
        return 2;
    }

    std::unique_ptr<Engine> root = startLevel(l);
    ScriptPlayer rootScript(l.solution);
    playTo(*root, rootScript, kFirstDecision);

    std::printf("level %d, %d moves of %d frames a node, medians of %d\n", l.index, kMoves, kStepFrames,
                repeats);
    std::printf("%12s %14s %14s %16s %16s %8s\n", "node frame", "forked ms", "in-process ms",
                "forked ms/move", "in-proc ms/move", "ratio");
    for (std::int64_t nodeFrame : {60, 240, 480}) {
        std::vector<double> forked, inProcess;
        for (int r = 0; r < repeats; ++r) {
            // In turns, so a moment the machine gives to others falls on both sides alike.
            forked.push_back(forkedNode(*root, rootScript, nodeFrame));
            inProcess.push_back(inProcessNode(l, nodeFrame));
        }
        const double f = median(forked), p = median(inProcess);
        std::printf("%12lld %14.2f %14.2f %16.3f %16.3f %7.1fx\n", static_cast<long long>(nodeFrame), f, p,
                    f / kMoves, p / kMoves, p / f);
    }
    return 0;
}
