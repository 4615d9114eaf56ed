// `barrage solve LEVEL`: finds an input script that wins a level, for level designers.
#include <fmt/format.h>

#include <fstream>
#include <iostream>

#include "apps/barrage/output_paths.h"
#include "apps/barrage/session.h"
#include "apps/barrage/solver.h"
#include "engine/prefs/prefs_store.h"
#include "game/register_classes.h"

namespace barrage {

namespace {
// What the win costs the player, empty when nothing.
std::string losses(const SolverOutcome& o) {
    std::string text;
    if (o.healthLost) text = fmt::format("{} health lost", o.healthLost);
    // The joining " and " appears only after a health part: 2 health and 3 bonus give "2 health
    // lost and 3 bonus lost", bonus alone gives "3 bonus lost".
    if (o.bonusLost) text += fmt::format("{}{} bonus lost", text.empty() ? "" : " and ", o.bonusLost);
    return text;
}

std::string header(int level, const SolverResult& r) {
    // Frames count from 0, so a win at frame 599 has taken 600 frames, or 10.00 s at 60 frames a
    // second.
    const double winSeconds = double(r.outcome.winFrame + 1) / 60.0;
    return fmt::format(
        "# Level {}: found by barrage solve in {} frames simulated in {} runs.\n"
        "# The goal is reached at frame {} ({:.2f} s of game time); the win still comes with {} of\n"
        "# {} single decisions moved 3 frames earlier or later.{}\n",
        level, r.framesSimulated, r.runs, r.outcome.winFrame, winSeconds, r.robustShifts, r.shiftsTried,
        losses(r.outcome).empty() ? "" : "\n# It wins with " + losses(r.outcome) + ".");
}

// The outcome here is that of the best-scoring live node, which `Search::finish` copies in when
// nothing won. Its x can lie behind `bestX`, since losses lower the score.
std::string partialHeader(int level, const SolverResult& r) {
    return fmt::format(
        "# Level {}: not solved by barrage solve in {} frames simulated in {} runs.\n"
        "# The best partial plan: it reaches x {:.2f}, {:.2f} from the goal{}.\n",
        level, r.framesSimulated, r.runs, r.outcome.x, r.outcome.distance,
        r.hasGoal ? fmt::format(" at x {:.2f}", r.goalX) : std::string());
}
}  // namespace

// Exit codes: 0 solved, 1 searched without a win, 2 bad input or setup, 3 a search process could
// not start, 4 the script could not be written. Input and output path are checked before the
// search, so a mistake shows at once and not after the whole budget.
int runSolve(const Options& o) {
    Registry registry;
    game::registerGameClasses(registry);
    // thousands of runs: their game lines would drown the report
    std::unique_ptr<LogSystem> log = openQuietLog(o.logFile);
    if (!log) return 2;
    EngineOptions engineOptions;
    engineOptions.assetsDir = o.assets.empty() ? defaultAssetsDir() : o.assets;
    // A fresh store: the level plays as it does for a new player, and nothing is saved.
    Engine engine(registry, *log, PrefsStore::inMemory(), makeNullAudioDevice(), engineOptions);
    std::string why;
    if (!engine.loadSceneList(why)) {
        printError(why);
        return 2;
    }
    // Scene 0 is not offered as a level: a list of 21 scenes has levels 1 to 20, and a list of one
    // scene has none.
    const int last = engine.sceneCount() - 1;
    if (o.solveLevel < 1 || o.solveLevel > last) {
        printError(
            fmt::format("solve: no level {} in the scene list (levels are 1 to {})", o.solveLevel, last));
        return 2;
    }
    if (!engine.startScene(o.solveLevel, why)) {
        printError(fmt::format("solve: level {}: {}", o.solveLevel, why));
        return 2;
    }
    // Such as the scene after the last level, which ends the game: there is nothing to win.
    if (!hasGoal(engine)) {
        printError(
            fmt::format("solve: scene {} is not a level: it has no object tagged \"Win\"", o.solveLevel));
        return 2;
    }
    // Asked before `openOutput`, so a refused path is never opened for writing.
    if (auto refusal = refusedScriptOutput(o.solveOut, engineOptions.assetsDir)) {
        printError(*refusal);
        return 2;
    }
    OutputFile out;
    if (auto code = openOutput(o.solveOut, "script file", out)) return *code;

    SolverOptions options;
    // Whichever budget runs out first ends the search. It is tested between steps, so a step under
    // way can overrun it.
    options.budgetSeconds = o.solveBudget;
    options.budgetFrames = o.solveBudgetFrames;
    // This runs the engine on to the first decision frame and forks the search from there, so the
    // scene must already be started.
    SolverResult r = solveLevel(engine, o.solveLevel, controlsOf(engine), options);
    // Tested before `solved`: a failed start ends the command even when a win was found, and no
    // script is written.
    if (!r.startFailure.empty()) {
        printError("solve: cannot start a search process: " + r.startFailure);
        return 3;
    }

    // An unsolved level still yields a script, that of the best partial plan.
    std::string text = (r.solved ? header(o.solveLevel, r) : partialHeader(o.solveLevel, r)) + r.script;
    if (out.is_open()) {
        out << text;
        // Buffered text may fail to reach the disk only at the flush, so the close decides whether
        // the script counts as written.
        if (!closeOutput(o.solveOut, "script file", out)) return 4;
    } else {
        std::cout << text;
    }
    if (r.solved) {
        // The summary goes to stderr, which keeps stdout a plain script that can be redirected.
        std::cerr << fmt::format(
            "level {}: solved in {:.2f} s, {} frames simulated in {} runs; solution {:.2f} s of game time "
            "(goal at frame {}); robust to {} of {} shifts of 3 frames; {}\n",
            o.solveLevel, r.seconds, r.framesSimulated, r.runs, double(r.outcome.winFrame + 1) / 60.0,
            r.outcome.winFrame, r.robustShifts, r.shiftsTried,
            losses(r.outcome).empty() ? "won unhurt" : "won with " + losses(r.outcome));
    } else {
        std::cerr << fmt::format(
            "level {}: not solved in {:.2f} s, {} frames simulated in {} runs; furthest x {:.2f}{}; "
            "best partial plan {:.2f} s of game time{}\n",
            o.solveLevel, r.seconds, r.framesSimulated, r.runs, r.bestX,
            r.hasGoal ? fmt::format(" (goal at x {:.2f})", r.goalX) : std::string(),
            double(r.plan.size() * std::size_t(options.stepFrames)) / 60.0,
            r.notes.empty() ? std::string() : "; " + r.notes);
    }
    return r.solved ? 0 : 1;
}

}  // namespace barrage
