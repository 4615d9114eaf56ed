// `barrage level-report`: how each level plays for someone who is not its designer. A seeded random
// player, a few simple strategies, and the level's solution with every decision moved by a few
// frames, all played headless in forked copies of the level at its start, as the solver does.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>

#include "apps/barrage/session.h"
#include "apps/barrage/solver.h"
#include "apps/barrage/solver_internal.h"
#include "apps/barrage/solver_runs.h"
#include "engine/core/engine.h"
#include "engine/core/headless_run.h"
#include "engine/input/input_script.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/you_win_text.h"
#include "game/register_classes.h"

namespace barrage {

namespace {

// Below the start by this much, a body has left the level: nothing in a level lies that deep.
constexpr float kLeftDepth = 25;

// Where a body is out of the level: far below its start, or beyond a wall at either end.
struct Bounds {
    float bottom = -1e30f, left = -1e30f, right = 1e30f;
    bool outside(float x, float y) const { return y < bottom || x < left || x > right; }
};

// The worlds of levels/world*.txt: the first holds levels 1 to 10, each after it 11.
int worldOf(int level) { return level <= 10 ? 1 : 2 + (level - 11) / 11; }

const char* const kNoPlayer = "no player body";

enum class End { Won, Died, Left, Stuck };

struct Run {
    End end = End::Stuck;
    bool hurt = false;
};

// Plays `plan` one step at a time; while a panel holds the level still, the step clicks the first
// of its resume buttons that shows, as a player would.
SolverOutcome playPlan(Engine& engine, const Probe& probe, const SolverControls& controls,
                       const SolverOptions& options, std::vector<SolverMove> plan, const Bounds& bounds) {
    SolverOutcome out;
    for (std::size_t k = 0; k < plan.size(); ++k) {
        if (!game::YouWinText::YWG && engine.timeScale() == 0)
            for (std::size_t b = 0; b < controls.resumeButtons.size(); ++b) {
                GameObject* o = engine.world().object(engine.world().findPath(controls.resumeButtons[b]));
                if (o && o->activeInHierarchy()) {
                    plan[k].resume = std::int8_t(b);
                    break;
                }
            }
        std::vector<SolverMove> upTo(plan.begin(), plan.begin() + std::ptrdiff_t(k + 1));
        std::vector<ScriptLine> lines;
        for (ScriptLine& l : planLines(upTo, controls, options, -1))
            if (l.group == int(k)) lines.push_back(std::move(l));
        ScriptPlayer step = playerOf(lines, 0);
        const std::int64_t until = options.firstFrame + std::int64_t(k + 1) * options.stepFrames;
        std::uint64_t frames = out.frames;
        out = play(engine, probe, step, until);
        out.frames += frames;
        if (out.won || !out.alive || bounds.outside(out.x, out.y)) break;
    }
    return out;
}

Run runOf(const SolverOutcome& o, const Bounds& bounds) {
    Run r;
    r.hurt = o.healthLost > 0 || o.bonusLost > 0;
    if (!o.valid)
        r.end = End::Died;  // an engine fault in the run
    else if (o.won)
        r.end = End::Won;
    else if (!o.alive)
        r.end = End::Died;
    else if (bounds.outside(o.x, o.y))
        r.end = End::Left;
    return r;
}

// A player who keeps doing what they did most of the time, mostly forward, jumping now and then.
std::vector<SolverMove> randomPlan(std::mt19937& rng, std::size_t steps) {
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<SolverMove> plan;
    std::int8_t dir = 1;
    for (std::size_t k = 0; k < steps; ++k) {
        if (u(rng) > 0.75) {
            const double d = u(rng);
            dir = d < 0.6 ? 1 : d < 0.8 ? 0 : -1;
        }
        plan.push_back({dir, u(rng) < 0.2, false});
    }
    return plan;
}

struct Strategy {
    const char* name;
    SolverMove (*at)(std::size_t step);
};

// Steps are 8 frames: 4 make about half a second.
const Strategy kStrategies[] = {
    {"right",
     [](std::size_t) {
         return SolverMove{1, false, false};
     }},
    {"right+jump",
     [](std::size_t k) {
         return SolverMove{1, k % 2 == 0, false};
     }},
    {"right+hop",
     [](std::size_t k) {
         return SolverMove{1, k % 4 == 0, false};
     }},
    {"right+leap",
     [](std::size_t k) {
         return SolverMove{1, k % 8 == 0, false};
     }},
    {"walk-wait",
     [](std::size_t k) {
         return SolverMove{std::int8_t(k % 16 < 8 ? 1 : 0), false, false};
     }},
    {"hop-wait",
     [](std::size_t k) {
         return SolverMove{std::int8_t(k % 20 < 12 ? 1 : 0), k % 20 < 12 && k % 4 == 0, false};
     }},
    {"dash",
     [](std::size_t k) {
         return SolverMove{std::int8_t(k % 8 < 4 ? 1 : 0), k % 8 == 0, false};
     }},
    {"stand",
     [](std::size_t) {
         return SolverMove{0, false, false};
     }},
};

// The decisions of a script: its actions grouped by frame, the closing dump and quit left out.
std::vector<std::vector<ScriptAction>> decisionsOf(const InputScript& s) {
    std::vector<std::vector<ScriptAction>> groups;
    for (const ScriptAction& a : s.actions) {
        if (a.kind == ScriptAction::Kind::Dump || a.kind == ScriptAction::Kind::Quit) continue;
        if (groups.empty() || groups.back().front().frame != a.frame) groups.emplace_back();
        groups.back().push_back(a);
    }
    return groups;
}

// The script with decision g moved by shift[g] frames, none before `first`; decisions moved past
// each other play in their new order.
ScriptPlayer shiftedScript(const std::vector<std::vector<ScriptAction>>& groups,
                           const std::vector<int>& shift, std::int64_t first) {
    InputScript s;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (ScriptAction a : groups[g]) {
            a.frame = std::uint64_t(std::max<std::int64_t>(first, std::int64_t(a.frame) + shift[g]));
            s.actions.push_back(a);
        }
    std::stable_sort(s.actions.begin(), s.actions.end(),
                     [](const ScriptAction& a, const ScriptAction& b) { return a.frame < b.frame; });
    return ScriptPlayer(std::move(s));
}

struct Settings {
    int randomRuns = 200;
    int jitterTrials = 40;
    double sigma = 3;
    int windowReach = 6;
    bool window = true;
    bool strategies = true;
    std::uint32_t seed = 1;
    int seconds = 40;
    int jobs = 4;
    std::string hardenDir;  // set: write each level's shaken-proof solution there
};

struct Row {
    int level = 0, world = 0;
    bool keyboard = false;
    int random = 0, won = 0, died = 0, left = 0, stuck = 0;
    std::vector<std::string> winning;  // strategies that win
    bool rightWins = false;
    std::vector<std::string> leaving;  // strategies that leave the level
    bool solution = false;
    int window = -1;  // frames of the narrowest decision, -1 unknown
    int jitterWon = 0, jitterTried = 0;
    std::string error;
};

class LevelRun {
public:
    LevelRun(Engine& engine, int level, const Settings& s) : engine_(engine), level_(level), s_(s) {}

    Row run(const std::string& solutionPath) {
        Row row;
        row.level = level_, row.world = worldOf(level_);
        while (std::int64_t(engine_.frame()) < options_.firstFrame)
            runHeadlessFrame(engine_, nullptr, kFrameTime);
        probe_ = makeProbe(engine_, level_);
        controls_ = controlsOf(engine_);
        row.keyboard = controls_.keyboard;
        if (!probe_.player.alive()) {
            row.error = kNoPlayer;
            return row;
        }
        bounds_.bottom = engine_.world().object(probe_.player)->position().y - kLeftDepth;
        // The end walls the level sources put at both ends; a body a unit past one is out.
        forEachSceneObject(engine_.world(), [&](GameObject& o) {
            if (o.name() == "Left wall") bounds_.left = o.position().x - 1.5f;
            if (o.name() == "Right wall") bounds_.right = o.position().x + 1.5f;
        });
        const std::size_t steps = std::size_t(s_.seconds * 60 / options_.stepFrames);

        // The same random players and the same shaken trials for every level, whatever its number:
        // levels compare on equal terms, and a level keeps its figures when it moves in the list.
        std::vector<std::vector<SolverMove>> plans;
        std::mt19937 rng(s_.seed * 1000003u);
        for (int r = 0; r < s_.randomRuns; ++r) plans.push_back(randomPlan(rng, steps));
        const std::size_t firstStrategy = plans.size();
        for (const Strategy& st : kStrategies) {
            if (!s_.strategies && std::string(st.name) != "right") continue;
            std::vector<SolverMove> p;
            for (std::size_t k = 0; k < steps; ++k) p.push_back(st.at(k));
            plans.push_back(std::move(p));
        }
        std::vector<SolverOutcome> outcomes = playPlans(plans);
        for (std::size_t i = 0; i < plans.size(); ++i) {
            const Run r = runOf(outcomes[i], bounds_);
            if (i < firstStrategy) {
                ++row.random;
                (r.end == End::Won    ? row.won
                 : r.end == End::Died ? row.died
                 : r.end == End::Left ? row.left
                                      : row.stuck)++;
                continue;
            }
            std::size_t si = i - firstStrategy;
            const char* name = s_.strategies ? kStrategies[si].name : "right";
            if (r.end == End::Won) row.winning.push_back(name);
            if (r.end == End::Left) row.leaving.push_back(name);
            if (r.end == End::Won && std::string(name) == "right") row.rightWins = true;
        }

        InputScript solution;
        try {
            solution = InputScript::load(solutionPath);
        } catch (const ScriptError&) {
            return row;  // no solution: the columns stay empty
        }
        row.solution = true;
        const auto groups = decisionsOf(solution);
        const std::int64_t until = groups.empty() ? 600 : std::int64_t(groups.back().front().frame) + 600;
        const std::vector<int> none(groups.size(), 0);
        // Letting go once the win panel froze the level is no decision: it is not shaken, nor
        // played, since a shaken start reaches the flag later and would be stopped short of it.
        const std::size_t decisions = shakenDecisions(groups, until);
        const std::vector<std::vector<ScriptAction>> shaken(groups.begin(),
                                                            groups.begin() + std::ptrdiff_t(decisions));

        std::vector<std::vector<int>> shifts;
        std::normal_distribution<double> jitter(0, s_.sigma);
        std::mt19937 jrng(s_.seed * 7919u);
        for (int t = 0; t < s_.jitterTrials; ++t) {
            std::vector<int> sh(groups.size(), 0);
            for (std::size_t g = 0; g < decisions; ++g) sh[g] = int(std::lround(jitter(jrng)));
            shifts.push_back(std::move(sh));
        }
        const std::size_t firstWindow = shifts.size();
        if (s_.window)
            for (std::size_t g = 0; g < decisions; ++g)
                for (int d = -s_.windowReach; d <= s_.windowReach; ++d) {
                    if (!d) continue;
                    std::vector<int> sh = none;
                    sh[g] = d;
                    shifts.push_back(std::move(sh));
                }
        outcomes = playShifted(shaken, shifts, until);
        for (std::size_t t = 0; t < firstWindow; ++t) {
            ++row.jitterTried;
            if (runOf(outcomes[t], bounds_).end == End::Won) ++row.jitterWon;
        }
        if (s_.window && decisions) {
            int narrowest = 1 << 30;
            const int per = 2 * s_.windowReach;
            for (std::size_t g = 0; g < decisions; ++g) {
                auto wins = [&](int d) {
                    const std::size_t at = firstWindow + g * std::size_t(per) +
                                           std::size_t(d < 0 ? d + s_.windowReach : d + s_.windowReach - 1);
                    return runOf(outcomes[at], bounds_).end == End::Won;
                };
                int lo = 0, hi = 0;
                while (lo > -s_.windowReach && wins(lo - 1)) --lo;
                while (hi < s_.windowReach && wins(hi + 1)) ++hi;
                narrowest = std::min(narrowest, hi - lo + 1);
            }
            row.window = narrowest;
        }
        return row;
    }

    // Makes the solution stand a shaky hand: greedily adds a jump (a second try, as a person would
    // press again) or moves one decision, keeping each change that wins more trials of a seed of its
    // own and still wins as cleanly. Returns the new script, empty when nothing helped.
    std::string harden(const std::string& solutionPath, int& before, int& after, int trials) {
        while (std::int64_t(engine_.frame()) < options_.firstFrame)
            runHeadlessFrame(engine_, nullptr, kFrameTime);
        probe_ = makeProbe(engine_, level_);
        controls_ = controlsOf(engine_);
        InputScript solution = InputScript::load(solutionPath);
        std::vector<ScriptAction> closing;
        for (const ScriptAction& a : solution.actions)
            if (a.kind == ScriptAction::Kind::Dump || a.kind == ScriptAction::Kind::Quit)
                closing.push_back(a);
        auto groups = decisionsOf(solution);
        if (groups.empty() || closing.empty()) return {};
        const std::int64_t until = std::int64_t(closing.back().frame) + 60;
        const std::vector<int> none(groups.size(), 0);
        SolverOutcome nominal = playShifted(groups, {none}, until)[0];
        if (!nominal.won) return {};
        ScriptAction jump;
        jump.kind = controls_.keyboard ? ScriptAction::Kind::Press : ScriptAction::Kind::Click;
        if (controls_.keyboard)
            jump.key = Key::Space;
        else
            jump.text = controls_.jump;

        std::mt19937 rng(s_.seed * 104729u + 17u + std::uint32_t(level_));
        std::normal_distribution<double> jitter(0, s_.sigma);
        std::vector<std::vector<double>> draws(static_cast<std::size_t>(trials));
        for (auto& d : draws)
            for (int g = 0; g < 64; ++g) d.push_back(jitter(rng));
        auto score = [&](const std::vector<std::vector<std::vector<ScriptAction>>>& candidates) {
            std::vector<std::vector<std::vector<ScriptAction>>> all;
            std::vector<std::vector<int>> shifts;
            std::vector<std::size_t> of;
            for (std::size_t c = 0; c < candidates.size(); ++c) {
                const auto& gs = candidates[c];
                for (int t = -1; t < trials; ++t) {
                    std::vector<int> sh(gs.size(), 0);
                    if (t >= 0)
                        for (std::size_t g = 0; g < gs.size(); ++g)
                            if (std::int64_t(gs[g].front().frame) <= nominal.winFrame)
                                sh[g] = int(std::lround(draws[std::size_t(t)][g % 64]));
                    shifts.push_back(std::move(sh));
                    of.push_back(c);
                }
            }
            std::vector<std::function<void(int)>> tasks;
            for (std::size_t i = 0; i < shifts.size(); ++i)
                tasks.push_back([&, i](int fd) {
                    ScriptPlayer script = shiftedScript(candidates[of[i]], shifts[i], options_.firstFrame);
                    writeRecord(fd, std::int32_t(i), play(engine_, probe_, script, until));
                });
            std::vector<SolverOutcome> out = collectAll(tasks);
            std::vector<int> wins(candidates.size(), 0);
            for (std::size_t i = 0; i < out.size(); ++i) {
                const bool first = i % std::size_t(trials + 1) == 0;
                const bool good = out[i].won && out[i].healthLost <= nominal.healthLost &&
                                  out[i].bonusLost <= nominal.bonusLost &&
                                  out[i].winFrame + 2 <= std::int64_t(closing.front().frame);
                if (first && !good)
                    wins[of[i]] = -1 << 20;  // unshaken it must still win as cleanly
                else if (!first && out[i].won)
                    ++wins[of[i]];
            }
            return wins;
        };
        int best = score({groups})[0];
        before = best;
        for (int round = 0; round < 6 && best < trials; ++round) {
            std::vector<std::vector<std::vector<ScriptAction>>> candidates;
            const std::int64_t last = std::int64_t(closing.front().frame) - 10;
            for (std::int64_t f = options_.firstFrame; f < last; f += 6) {
                auto gs = groups;
                ScriptAction a = jump;
                a.frame = std::uint64_t(f);
                auto at = std::find_if(gs.begin(), gs.end(),
                                       [&](const auto& g) { return std::int64_t(g.front().frame) >= f; });
                if (at != gs.end() && std::int64_t(at->front().frame) == f) continue;
                gs.insert(at, std::vector<ScriptAction>{a});
                candidates.push_back(std::move(gs));
            }
            for (std::size_t g = 1; g < groups.size(); ++g)
                for (int d : {-6, -4, -2, 2, 4, 6}) {
                    // What comes after the win (letting go) stays where it is.
                    if (std::int64_t(groups[g].front().frame) > nominal.winFrame) break;
                    auto gs = groups;
                    const std::int64_t f = std::int64_t(gs[g].front().frame) + d;
                    if (f <= std::int64_t(gs[g - 1].front().frame) ||
                        (g + 1 < gs.size() && f >= std::int64_t(gs[g + 1].front().frame)))
                        continue;
                    for (ScriptAction& a : gs[g]) a.frame = std::uint64_t(f);
                    candidates.push_back(std::move(gs));
                }
            if (candidates.empty()) break;
            std::vector<int> wins = score(candidates);
            const auto top = std::max_element(wins.begin(), wins.end());
            if (*top <= best) break;
            best = *top;
            groups = candidates[std::size_t(top - wins.begin())];
        }
        after = best;
        if (after <= before) return {};
        InputScript out;
        for (const auto& g : groups)
            for (const ScriptAction& a : g) out.actions.push_back(a);
        for (const ScriptAction& a : closing) out.actions.push_back(a);
        // A release after the win may have moved past the closing dump.
        std::stable_sort(out.actions.begin(), out.actions.end(),
                         [](const ScriptAction& a, const ScriptAction& b) { return a.frame < b.frame; });
        return out.toText();
    }

private:
    // How many of the groups come before the unshaken script's win (all when it does not win).
    std::size_t shakenDecisions(const std::vector<std::vector<ScriptAction>>& groups, std::int64_t until) {
        const SolverOutcome nominal = playShifted(groups, {std::vector<int>(groups.size(), 0)}, until)[0];
        std::size_t n = 0;
        while (n < groups.size() &&
               (!nominal.won || std::int64_t(groups[n].front().frame) <= nominal.winFrame))
            ++n;
        return n;
    }

    std::vector<SolverOutcome> collectAll(const std::vector<std::function<void(int)>>& tasks) {
        std::vector<SolverOutcome> outcomes(tasks.size());
        for (const Record& r : runAll(tasks, s_.jobs))
            if (r.index >= 0 && std::size_t(r.index) < outcomes.size())
                outcomes[std::size_t(r.index)] = r.outcome;
        return outcomes;
    }

    std::vector<SolverOutcome> playPlans(const std::vector<std::vector<SolverMove>>& plans) {
        std::vector<std::function<void(int)>> tasks;
        for (std::size_t i = 0; i < plans.size(); ++i)
            tasks.push_back([this, &plans, i](int fd) {
                writeRecord(fd, std::int32_t(i),
                            playPlan(engine_, probe_, controls_, options_, plans[i], bounds_));
            });
        return collectAll(tasks);
    }

    std::vector<SolverOutcome> playShifted(const std::vector<std::vector<ScriptAction>>& groups,
                                           const std::vector<std::vector<int>>& shifts, std::int64_t until) {
        std::vector<std::function<void(int)>> tasks;
        for (std::size_t i = 0; i < shifts.size(); ++i)
            tasks.push_back([&, i](int fd) {
                ScriptPlayer script = shiftedScript(groups, shifts[i], options_.firstFrame);
                writeRecord(fd, std::int32_t(i), play(engine_, probe_, script, until));
            });
        return collectAll(tasks);
    }

    Engine& engine_;
    int level_;
    const Settings& s_;
    SolverOptions options_;
    Probe probe_;
    SolverControls controls_;
    Bounds bounds_;
};

std::string percent(int n, int of) { return of ? fmt::format("{:.0f}%", 100.0 * n / of) : "-"; }

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : ",") + w;
    return out.empty() ? "-" : out;
}

}  // namespace

int runLevelReport(const Options& o) {
    Settings s;
    s.randomRuns = o.reportRandom;
    s.jitterTrials = o.reportJitter;
    s.seed = o.reportSeed;
    s.seconds = o.reportSeconds;
    s.jobs = o.reportJobs;
    s.window = !o.reportNoWindow;
    s.strategies = !o.reportOnlyRight;
    s.hardenDir = o.reportHarden;

    Registry registry;
    game::registerGameClasses(registry);
    std::unique_ptr<LogSystem> log = openQuietLog(o.logFile);
    if (!log) return 2;
    EngineOptions engineOptions;
    engineOptions.assetsDir = o.assets.empty() ? defaultAssetsDir() : o.assets;
    std::vector<int> levels = o.reportLevels;
    int last = 0;
    {
        Engine probe(registry, *log, PrefsStore::inMemory(), makeNullAudioDevice(), engineOptions);
        std::string why;
        if (!probe.loadSceneList(why)) {
            printError(why);
            return 2;
        }
        last = probe.sceneCount() - 1;
    }
    if (levels.empty())
        for (int l = 1; l <= last; ++l) levels.push_back(l);
    for (int l : levels)
        if (l < 1 || l > last) {
            printError(
                fmt::format("level-report: no level {} in the scene list (levels are 1 to {})", l, last));
            return 2;
        }

    if (!s.hardenDir.empty()) {
        int status = 0;
        for (int level : levels) {
            Engine engine(registry, *log, PrefsStore::inMemory(), makeNullAudioDevice(), engineOptions);
            std::string why;
            const std::string path =
                fmt::format("{}/scenes/level{:02d}.solution", engineOptions.assetsDir, level);
            if (!engine.loadSceneList(why) || !engine.startScene(level, why)) {
                printError(fmt::format("level-report: level {}: {}", level, why));
                status = 1;
                continue;
            }
            int before = 0, after = 0;
            std::string text;
            try {
                text = LevelRun(engine, level, s).harden(path, before, after, std::max(1, s.jitterTrials));
            } catch (const ScriptError& e) {
                printError(e.what());
                status = 1;
                continue;
            }
            std::cout << fmt::format("level {}: {} of {} shaken trials won before, {} after\n", level, before,
                                     std::max(1, s.jitterTrials), text.empty() ? before : after);
            std::cout.flush();
            if (text.empty()) continue;
            std::ifstream old(path);
            std::string header, line;
            while (std::getline(old, line) && line.rfind("#", 0) == 0) header += line + "\n";
            OutputFile out;
            const std::string target = fmt::format("{}/level{:02d}.solution", s.hardenDir, level);
            if (auto code = openOutput(target, "script file", out)) return *code;
            // Hardened again, a script keeps the one note that says so.
            const std::string note =
                "# Made to stand a shaky hand by barrage level-report --harden: a jump pressed again or a\n"
                "# decision moved where that wins more trials with every decision moved by a few frames.\n";
            out << header;
            if (header.find(note.substr(0, 28)) == std::string::npos) out << note;
            out << text;
            if (!closeOutput(target, "script file", out)) return 4;
        }
        return status;
    }

    std::cout << fmt::format(
        "# barrage level-report: {} random runs of {} s and {} strategies a level, seed {}; "
        "the solution with every decision moved by N(0, {}) frames, {} trials\n",
        s.randomRuns, s.seconds, s.strategies ? std::size(kStrategies) : 1, s.seed, s.sigma, s.jitterTrials);
    std::cout << fmt::format("{:>5} {:>5} {:>4} {:>6} {:>6} {:>6} {:>6}  {:<40} {:>6} {:>7}\n", "level",
                             "world", "keys", "won", "died", "left", "stuck", "strategies that win", "window",
                             "jitter");
    std::vector<Row> rows;
    std::vector<std::string> faults;
    for (int level : levels) {
        // A fresh store and engine a level: each plays as it does for a new player.
        Engine engine(registry, *log, PrefsStore::inMemory(), makeNullAudioDevice(), engineOptions);
        std::string why;
        Row row;
        if (!engine.loadSceneList(why) || !engine.startScene(level, why)) {
            row.level = level, row.world = worldOf(level), row.error = why;
        } else {
            row = LevelRun(engine, level, s)
                      .run(fmt::format("{}/scenes/level{:02d}.solution", engineOptions.assetsDir, level));
        }
        // Asked for every level, the scenes after the levels (no player in them) are left out.
        if (o.reportLevels.empty() && row.error == kNoPlayer) continue;
        std::cout << fmt::format(
            "{:>5} {:>5} {:>4} {:>6} {:>6} {:>6} {:>6}  {:<40} {:>6} {:>7}{}\n", row.level, row.world,
            row.keyboard ? "yes" : "", percent(row.won, row.random), percent(row.died, row.random),
            percent(row.left, row.random), percent(row.stuck, row.random), joined(row.winning),
            row.window < 0                   ? "-"
            : row.window > 2 * s.windowReach ? fmt::format("{}+", row.window)
                                             : std::to_string(row.window),
            row.solution ? fmt::format("{}/{}", row.jitterWon, row.jitterTried) : "-",
            row.error.empty() ? "" : "  " + row.error);
        std::cout.flush();
        if (!row.error.empty()) faults.push_back(fmt::format("level {}: {}", level, row.error));
        if (row.keyboard && (row.left || !row.leaving.empty()))
            faults.push_back(fmt::format(
                "level {}: the keyboard player leaves the level ({} of {} random runs{}{})", level, row.left,
                row.random, row.leaving.empty() ? "" : "; ", row.leaving.empty() ? "" : joined(row.leaving)));
        if (row.world > 1 && row.rightWins)
            faults.push_back(fmt::format("level {}: holding right alone wins it", level));
        if (row.solution && row.jitterTried - row.jitterWon > row.jitterTried / 10)
            faults.push_back(
                fmt::format("level {}: its solution loses {} of {} trials with its decisions moved", level,
                            row.jitterTried - row.jitterWon, row.jitterTried));
        rows.push_back(std::move(row));
    }
    std::map<int, std::pair<int, int>> perWorld;
    for (const Row& r : rows) perWorld[r.world].first += r.won, perWorld[r.world].second += r.random;
    std::cout << "# random wins by world:";
    for (auto& [world, wins] : perWorld)
        std::cout << fmt::format(" {} {}", world, percent(wins.first, wins.second));
    std::cout << "\n";
    if (o.reportCurve) {
        // The first world is the tour of every hazard, gentle throughout: the curve starts after it.
        const Row* before = nullptr;
        for (const Row& r : rows) {
            if (r.world > 1 && before && before->world == r.world && r.random && before->random &&
                std::int64_t(r.won) * before->random > std::int64_t(before->won) * r.random)
                faults.push_back(fmt::format(
                    "level {}: random players win {} of it, more than the {} of level {} before it", r.level,
                    percent(r.won, r.random), percent(before->won, before->random), before->level));
            before = &r;
        }
        for (auto it = perWorld.begin(); it != perWorld.end(); ++it) {
            if (it == perWorld.begin() || it->first <= 2) continue;
            const auto& [world, wins] = *it;
            const auto& prev = *std::prev(it);
            if (wins.second && prev.second.second &&
                std::int64_t(wins.first) * prev.second.second > std::int64_t(prev.second.first) * wins.second)
                faults.push_back(
                    fmt::format("world {}: random players win {} of its levels, more than the {} of world {}",
                                world, percent(wins.first, wins.second),
                                percent(prev.second.first, prev.second.second), prev.first));
        }
    }
    for (const std::string& f : faults) std::cout << "fault: " << f << "\n";
    return o.reportStrict && !faults.empty() ? 1 : 0;
}

}  // namespace barrage
