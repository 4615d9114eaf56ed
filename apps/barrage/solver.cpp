// Beam search over the player's inputs. The process that holds the level at its start never runs
// a frame of the search: each beam node is replayed in a forked child from that state, and the
// child forks once more for each move tried from there. A forked copy continues the exact run (the
// engine is single-threaded and deterministic), and every copy starts with the class-wide fields
// as they were, which a second run in one process would not. Handles name their engine, so engines
// could share a process, but a running engine has no copy but a fork: in one process each move
// would rebuild the level and replay its plan, two to three and a half times the time of a forked
// step on one CPU, one run at a time (bench/solver_branch_bench); so the search keeps forking.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "apps/barrage/solver.h"
#include "apps/barrage/solver_internal.h"
#include "apps/barrage/solver_runs.h"
#include "engine/core/engine.h"
#include "engine/core/headless_run.h"
#include "engine/input/input_script.h"
#include "engine/input/script_player.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/you_win_text.h"
#include "game/player/move_pc.h"
#include "game/player/movement.h"
#include "platform/platform.h"

namespace barrage {

namespace {

using Clock = std::chrono::steady_clock;

struct Node {
    std::vector<SolverMove> plan;
    SolverOutcome outcome;
};

// Progress toward the goal, less what was lost on the way: for a body of 3 health a point costs
// as much as 40 units of the way, for one of 300 (the keyboard player) 0.4.
bool clean(const SolverOutcome& o) { return o.healthLost == 0 && o.bonusLost == 0; }

double score(const SolverOutcome& o) {
    return -o.distance - 120.0 / std::max(1.0f, o.startHealth) * o.healthLost - 8.0 * o.bonusLost;
}

// The moves tried at each step.
std::vector<SolverMove> moveSet(const SolverControls& c) {
    std::vector<SolverMove> moves;
    for (int dir : {1, 0, -1})
        for (bool jump : {false, true}) moves.push_back({std::int8_t(dir), jump, false});
    if (!c.adButton.empty()) moves.push_back({0, false, true});
    return moves;
}

// The best `width` distinct states, with no more than two from one stretch of the level while
// others are left, so waiting behind a hazard survives beside running into it.
std::vector<Node> select(std::vector<Node> nodes, std::size_t width) {
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Node& a, const Node& b) { return score(a.outcome) > score(b.outcome); });
    std::set<std::tuple<long, long, long, long, int, int>> seen;
    std::map<long, int> perStretch;
    std::vector<Node> kept, spare;
    for (Node& n : nodes) {
        const SolverOutcome& o = n.outcome;
        auto key = std::make_tuple(std::lround(o.x * 20), std::lround(o.y * 20), std::lround(o.vx * 4),
                                   std::lround(o.vy * 4), o.healthLost, o.bonus);
        if (!seen.insert(key).second) continue;
        if (kept.size() >= width) break;
        if (perStretch[std::lround(std::floor(o.x))]++ < 2)
            kept.push_back(std::move(n));
        else
            spare.push_back(std::move(n));
    }
    for (Node& n : spare) {
        if (kept.size() >= width) break;
        kept.push_back(std::move(n));
    }
    return kept;
}

// A winning plan's script with the lines of decision `group` moved by `shift` frames.
// None when that would put a line before `first`, where the runs of the search begin.
std::optional<std::vector<ScriptLine>> shifted(std::vector<ScriptLine> lines, int group, int shift,
                                               std::int64_t first) {
    for (ScriptLine& l : lines) {
        if (l.group != group) continue;
        l.frame += shift;
        if (l.frame < first) return std::nullopt;
    }
    return lines;
}

class Search {
public:
    Search(Engine& engine, int level, const SolverControls& controls, const SolverOptions& options)
        : engine_(engine),
          controls_(controls),
          options_(options),
          probe_(makeProbe(engine, level)),
          moves_(moveSet(controls)),
          started_(Clock::now()) {
        observe(engine_, probe_, root_.outcome);
        result_.startDistance = root_.outcome.distance;
        result_.bestX = root_.outcome.x;
        result_.outcome = root_.outcome;
        if (GameObject* goal = engine_.world().object(probe_.goal)) {
            result_.hasGoal = true;
            result_.goalX = goal->position().x;
        }
    }

    SolverResult run() {
        if (!probe_.player.alive()) {
            result_.notes = "the level has no player body (Movement or movePc)";
            return finish();
        }
        if (!probe_.goal.alive()) result_.notes = "the level has no object tagged \"Win\"";
        std::vector<Node> winners;
        const std::size_t widths[] = {8, 48, 160};
        for (std::size_t width : widths) {
            std::vector<Node> found = beam(width, width == widths[std::size(widths) - 1]);
            winners.insert(winners.end(), found.begin(), found.end());
            // A win that costs health or bonus is kept, but a wider search may find a clean one.
            if (std::any_of(winners.begin(), winners.end(), [](const Node& n) { return clean(n.outcome); }) ||
                outOfTime() || !result_.startFailure.empty())
                break;
        }
        if (!winners.empty()) choose(winners);
        return finish();
    }

private:
    bool outOfTime() const {
        return result_.framesSimulated >= options_.budgetFrames || seconds() >= options_.budgetSeconds;
    }
    double seconds() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }
    std::int64_t stepStart(std::size_t depth) const {
        return options_.firstFrame + std::int64_t(depth) * options_.stepFrames;
    }

    // One beam search of `width`; the winners of the first step that has any, or none.
    // `last`: the widest beam, which goes on with hurt nodes when no clean one is left.
    std::vector<Node> beam(std::size_t width, bool last) {
        std::vector<Node> nodes{root_}, winners;
        const std::size_t maxDepth = std::size_t(options_.maxGameSeconds * 60 / options_.stepFrames);
        // A beam that has made no progress for this long is stuck: a wider one is tried instead.
        const std::size_t stall = std::size_t(options_.stallGameSeconds * 60 / options_.stepFrames);
        std::size_t lastGain = 0;
        double best = -1e30;
        int extra = -1;  // steps searched on after a hurt win, looking for a clean one
        for (std::size_t depth = 0; depth < maxDepth && !nodes.empty() && !outOfTime(); ++depth) {
            if (depth - lastGain > stall) break;
            std::vector<Node> next = expand(nodes, depth);
            std::vector<Node> alive;
            for (Node& n : next) {
                const SolverOutcome& o = n.outcome;
                if (o.alive && score(o) > best + 0.05) best = score(o), lastGain = depth;
                if (o.alive && (!bestPartial_ || score(o) > score(bestPartial_->outcome))) bestPartial_ = n;
                if (o.alive) result_.bestX = std::max(result_.bestX, o.x);
                if (o.won)
                    winners.push_back(std::move(n));
                else if (o.alive)
                    alive.push_back(std::move(n));
            }
            bool anyClean =
                std::any_of(winners.begin(), winners.end(), [](const Node& n) { return clean(n.outcome); });
            if (anyClean || (extra >= 0 && --extra < 0)) break;
            if (!winners.empty() && extra < 0) extra = 3;
            nodes = select(std::move(alive), width);
            // Every node left has been hurt where the start was not: a wider beam may keep one that
            // waited. The widest goes on, for levels where a hit cannot be helped.
            if (!last && winners.empty() && clean(root_.outcome) &&
                std::none_of(nodes.begin(), nodes.end(), [](const Node& n) { return clean(n.outcome); }))
                break;
        }
        return winners;
    }

    std::vector<Node> expand(const std::vector<Node>& nodes, std::size_t depth) {
        const std::int64_t from = stepStart(depth), to = from + options_.stepFrames;
        std::vector<std::function<void(int)>> tasks;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            tasks.push_back([this, &nodes, i, from, to](int fd) {
                auto prefix = planLines(nodes[i].plan, controls_, options_, -1);
                ScriptPlayer script = playerOf(prefix, 0);
                SolverOutcome replay = play(engine_, probe_, script, from);
                writeRecord(fd, -1, replay);
                if (replay.won || !replay.alive) return;
                for (const SolverMove& move : movesFrom(nodes[i], replay)) {
                    Child c = fork([&](int) {
                        std::vector<SolverMove> plan = nodes[i].plan;
                        plan.push_back(move);
                        ScriptPlayer step = playerOf(planLines(plan, controls_, options_, -1), from);
                        writeRecord(fd, std::int32_t(i), play(engine_, probe_, step, to), move);
                    });
                    // The grandchild writes straight to `fd`; nothing comes back on its own pipe.
                    if (c.pid < 0) writeRecord(fd, kCannotStart, cannotStart(c.error).outcome);
                    collect(c);
                }
            });
        }
        std::vector<Node> out;
        for (const Record& r : runTasks(tasks)) {
            ++result_.runs;
            result_.framesSimulated += r.outcome.frames;
            if (r.index < 0 || std::size_t(r.index) >= nodes.size()) continue;
            Node n{nodes[std::size_t(r.index)].plan, r.outcome};
            n.plan.push_back(r.move);
            out.push_back(std::move(n));
        }
        // Records arrive in the order the runs ended; keep the search's own order.
        std::stable_sort(out.begin(), out.end(),
                         [](const Node& a, const Node& b) { return a.plan.size() < b.plan.size(); });
        return out;
    }

    // Of the winners, the one that wins cleanest and still wins with each decision moved 3 frames
    // either way; earlier wins first.
    void choose(std::vector<Node> winners) {
        std::stable_sort(winners.begin(), winners.end(), [](const Node& a, const Node& b) {
            const SolverOutcome &x = a.outcome, &y = b.outcome;
            return std::tie(x.healthLost, x.bonusLost, x.winFrame) <
                   std::tie(y.healthLost, y.bonusLost, y.winFrame);
        });
        // Only wins as clean as the cleanest compete on how well they stand shaking.
        const SolverOutcome& cleanest = winners.front().outcome;
        std::erase_if(winners, [&](const Node& n) {
            return n.outcome.healthLost != cleanest.healthLost || n.outcome.bonusLost != cleanest.bonusLost;
        });
        if (winners.size() > 4) winners.resize(4);
        int bestWins = -1;
        for (Node& w : winners) {
            simplify(w);
            auto [wins, tried, shaky] = shake(w);
            // Only the decisions that a shift loses are moved, and the plan shaken again.
            if (!shaky.empty() && !outOfTime() && center(w, shaky)) std::tie(wins, tried, shaky) = shake(w);
            if (wins > bestWins) {
                bestWins = wins;
                result_.solved = true;
                result_.plan = w.plan;
                result_.outcome = w.outcome;
                result_.robustShifts = wins;
                result_.shiftsTried = tried;
            }
            if (wins == tried || outOfTime()) break;
        }
    }

    // The moves worth trying from a node, in the child that has replayed it. While a panel holds
    // the level still only its resume buttons do anything: each is tried, holding on or standing.
    std::vector<SolverMove> movesFrom(const Node& node, const SolverOutcome& now) {
        if (now.frozen) {
            std::vector<SolverMove> clicks;
            const std::int8_t held = node.plan.empty() ? 0 : node.plan.back().dir;
            for (std::size_t b = 0; b < controls_.resumeButtons.size(); ++b) {
                GameObject* o = engine_.world().object(engine_.world().findPath(controls_.resumeButtons[b]));
                if (!o || !o->activeInHierarchy()) continue;
                std::vector<std::int8_t> dirs{held};
                for (std::int8_t dir : {0, 1})
                    if (dir != held) dirs.push_back(dir);
                for (std::int8_t dir : dirs) clicks.push_back({dir, false, false, std::int8_t(b)});
            }
            if (!clicks.empty()) return clicks;
        }
        const bool watched =
            std::any_of(node.plan.begin(), node.plan.end(), [](const SolverMove& m) { return m.ad; });
        std::vector<SolverMove> moves;
        for (const SolverMove& m : moves_)
            if (!(m.ad && watched)) moves.push_back(m);  // the button goes with the advert
        return moves;
    }

    static std::set<int> groupsOf(const std::vector<ScriptLine>& lines) {
        std::set<int> groups;
        for (const ScriptLine& l : lines)
            if (l.group >= 0) groups.insert(l.group);
        return groups;
    }

    // Replays the plan with each decision moved 3 frames earlier and later: the shifts that still
    // win as cleanly, the shifts tried, and the decisions some shift of which loses.
    std::tuple<int, int, std::set<int>> shake(const Node& w) {
        auto lines = planLines(w.plan, controls_, options_, w.outcome.winFrame);
        std::vector<std::vector<ScriptLine>> variants;
        std::vector<int> groupOf;
        for (int g : groupsOf(lines))
            for (int shift : {-3, 3})
                if (auto v = shifted(lines, g, shift, options_.firstFrame)) {
                    variants.push_back(std::move(*v));
                    groupOf.push_back(g);
                }
        int wins = 0;
        std::set<int> shaky;
        std::vector<SolverOutcome> outcomes = replayLines(variants, w.outcome.winFrame + 60);
        for (std::size_t v = 0; v < outcomes.size(); ++v) {
            if (asGood(outcomes[v], w.outcome))
                ++wins;
            else
                shaky.insert(groupOf[v]);
        }
        return {wins, int(variants.size()), shaky};
    }

    // Moves each decision toward the middle of the span of frames in which the plan still wins,
    // up to 3 frames either way (so decisions keep their order): a win that needs a jump on one
    // exact frame becomes one with room on both sides.
    // True when the plan changed.
    bool center(Node& w, const std::set<int>& which) {
        constexpr int kReach = 6;
        auto lines = planLines(w.plan, controls_, options_, w.outcome.winFrame);
        const std::vector<int> groups(which.begin(), which.end());
        // A shift that cannot be played stands for a loss; the plan itself for a win.
        std::vector<std::vector<ScriptLine>> variants;
        std::vector<int> variantOf;  // per group and shift: its variant, or -1
        for (int g : groups)
            for (int shift = -kReach; shift <= kReach; ++shift) {
                if (!shift) continue;
                auto v = shifted(lines, g, shift, options_.firstFrame);
                variantOf.push_back(v ? int(variants.size()) : -1);
                if (v) variants.push_back(std::move(*v));
            }
        std::vector<SolverOutcome> outcomes = replayLines(variants, w.outcome.winFrame + 60);
        std::vector<SolverMove> plan = w.plan;
        for (std::size_t gi = 0; gi < groups.size(); ++gi) {
            auto wins = [&](int shift) {
                if (!shift) return true;
                const std::size_t at =
                    gi * 2 * kReach + std::size_t(shift < 0 ? shift + kReach : shift + kReach - 1);
                return variantOf[at] >= 0 && asGood(outcomes[std::size_t(variantOf[at])], w.outcome);
            };
            int lo = 0, hi = 0;
            while (lo > -kReach && wins(lo - 1)) --lo;
            while (hi < kReach && wins(hi + 1)) ++hi;
            const int middle = std::clamp((lo + hi) / 2, -3, 3);
            SolverMove& m = plan[std::size_t(groups[gi])];
            m.offset = std::int8_t(std::clamp(m.offset + middle, -3, 3));
        }
        SolverOutcome moved = replay({plan}, w.outcome.winFrame + 60)[0];
        if (!asGood(moved, w.outcome)) return false;
        w.plan = plan, w.outcome = moved;
        return true;
    }

    std::vector<SolverOutcome> replayLines(const std::vector<std::vector<ScriptLine>>& variants,
                                           std::int64_t until) {
        std::vector<std::function<void(int)>> tasks;
        for (std::size_t v = 0; v < variants.size(); ++v)
            tasks.push_back([&, v](int fd) {
                ScriptPlayer script = playerOf(variants[v], 0);
                writeRecord(fd, std::int32_t(v), play(engine_, probe_, script, until));
            });
        std::vector<SolverOutcome> outcomes(variants.size());
        for (const Record& r : runTasks(tasks)) {
            ++result_.runs;
            result_.framesSimulated += r.outcome.frames;
            if (r.index >= 0 && std::size_t(r.index) < outcomes.size())
                outcomes[std::size_t(r.index)] = r.outcome;
        }
        return outcomes;
    }

    // Plays whole plans from the level's start, `jobs` at a time.
    std::vector<SolverOutcome> replay(const std::vector<std::vector<SolverMove>>& plans, std::int64_t until) {
        std::vector<std::function<void(int)>> tasks;
        for (std::size_t v = 0; v < plans.size(); ++v)
            tasks.push_back([&, v](int fd) {
                ScriptPlayer script = playerOf(planLines(plans[v], controls_, options_, -1), 0);
                writeRecord(fd, std::int32_t(v), play(engine_, probe_, script, until));
            });
        std::vector<SolverOutcome> outcomes(plans.size());
        for (const Record& r : runTasks(tasks)) {
            ++result_.runs;
            result_.framesSimulated += r.outcome.frames;
            if (r.index >= 0 && std::size_t(r.index) < outcomes.size())
                outcomes[std::size_t(r.index)] = r.outcome;
        }
        return outcomes;
    }

    static bool asGood(const SolverOutcome& o, const SolverOutcome& than) {
        return o.won && o.healthLost <= than.healthLost && o.bonusLost <= than.bonusLost;
    }

    // Drops what the win does not need: jumps that change nothing, and direction changes that
    // can be left out by holding on as before. Fewer, plainer actions read better and leave the
    // timing of the rest more slack.
    void simplify(Node& w) {
        for (int round = 0; round < 4 && !outOfTime(); ++round) {
            std::vector<std::vector<SolverMove>> tries;
            for (std::size_t k = 0; k < w.plan.size(); ++k) {
                std::vector<SolverMove> p = w.plan;
                SolverMove& m = p[k];
                const std::int8_t before = k ? p[k - 1].dir : 0;
                // Standing on where the plan set off would only make the win later; a step back
                // that the win does not need becomes standing still.
                if (m.jump)
                    m.jump = false;
                else if (m.dir != before && before != 0)
                    m.dir = before;
                else if (m.dir < 0)
                    m.dir = 0;
                else
                    continue;
                tries.push_back(std::move(p));
            }
            const std::int64_t until = w.outcome.winFrame + 60;
            std::vector<SolverOutcome> outcomes = replay(tries, until);
            std::vector<std::size_t> good;
            for (std::size_t t = 0; t < tries.size(); ++t)
                if (asGood(outcomes[t], w.outcome)) good.push_back(t);
            if (good.empty()) return;
            // All the good ones at once first; one at a time, in order, when they clash.
            std::vector<SolverMove> all = w.plan;
            for (std::size_t t : good)
                for (std::size_t k = 0; k < all.size(); ++k)
                    if (tries[t][k].jump != w.plan[k].jump || tries[t][k].dir != w.plan[k].dir)
                        all[k] = tries[t][k];
            SolverOutcome together = replay({all}, until)[0];
            if (asGood(together, w.outcome)) {
                w.plan = all, w.outcome = together;
            } else {
                w.plan = tries[good[0]], w.outcome = outcomes[good[0]];
            }
            trimAfterWin(w);
        }
    }

    // A plan that now wins sooner has no need of the decisions after the win.
    void trimAfterWin(Node& w) const {
        std::size_t keep = 0;
        while (keep < w.plan.size() && stepStart(keep) <= w.outcome.winFrame) ++keep;
        w.plan.resize(keep);
    }

    // What the tasks reported, less the processes that could not be started (kept as the failure).
    std::vector<Record> runTasks(const std::vector<std::function<void(int)>>& tasks) {
        std::vector<Record> records = runAll(tasks, options_.jobs);
        std::erase_if(records, [&](const Record& r) {
            if (r.index != kCannotStart) return false;
            if (result_.startFailure.empty())
                result_.startFailure = std::strerror(static_cast<int>(r.outcome.frames));
            return true;
        });
        return records;
    }

    SolverResult finish() {
        if (!result_.solved && bestPartial_) {
            result_.plan = bestPartial_->plan;
            result_.outcome = bestPartial_->outcome;
        }
        result_.script =
            planScript(result_.plan, controls_, options_, result_.solved ? result_.outcome.winFrame : -1);
        result_.seconds = seconds();
        return result_;
    }

    Engine& engine_;
    SolverControls controls_;
    SolverOptions options_;
    Probe probe_;
    std::vector<SolverMove> moves_;
    Clock::time_point started_;
    Node root_;
    std::optional<Node> bestPartial_;
    SolverResult result_;
};

}  // namespace

bool hasGoal(Engine& engine) { return makeProbe(engine, 0).goal.alive(); }

SolverResult solveLevel(Engine& engine, int level, const SolverControls& controls,
                        const SolverOptions& options) {
    // The start hooks run first; every run forks from the frame where decisions begin.
    while (std::int64_t(engine.frame()) < options.firstFrame) runHeadlessFrame(engine, nullptr, kFrameTime);
    Search search(engine, level, controls, options);
    return search.run();
}

}  // namespace barrage
