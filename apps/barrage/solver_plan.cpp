// Plans as input scripts, and what the running level offers to steer it.
#include <algorithm>
#include <functional>

#include "apps/barrage/solver.h"
#include "apps/barrage/solver_internal.h"
#include "engine/core/engine.h"
#include "game/player/move_pc.h"
#include "platform/platform.h"

namespace barrage {

namespace {
// Turns a solver plan into the text of an input script and finds which controls a level offers.
// planLines walks the moves in order, tracking the direction now held so that only changes give
// steering lines; linesText then sorts the lines by frame and prints them, and planScript chains
// the two. controlsOf walks the scene tree through forEachSceneObject and fills the SolverControls
// that planLines later reads to choose keyboard or on-screen button commands.
std::string axisText(int dir) { return dir > 0 ? "1" : dir < 0 ? "-1" : "0"; }

void forEachObject(World& w, const std::vector<Handle<GameObject>>& list,
                   const std::function<void(GameObject&)>& fn) {
    for (const Handle<GameObject>& h : list) {
        GameObject* o = w.object(h);
        // Skipping here also skips the children, so nothing beneath a template is visited.
        if (!o || o->isTemplate()) continue;
        fn(*o);
        forEachObject(w, o->children(), fn);
    }
}
}  // namespace

void forEachSceneObject(World& world, const std::function<void(GameObject&)>& fn) {
    forEachObject(world, world.roots(), fn);
}

std::vector<ScriptLine> planLines(const std::vector<SolverMove>& plan, const SolverControls& c,
                                  const SolverOptions& options, std::int64_t winFrame) {
    std::vector<ScriptLine> lines;
    int dir = 0;
    // Reads dir by reference, so it lifts the button held before the current move. It adds nothing
    // when dir is 0 or on the keyboard.
    auto release = [&](std::int64_t frame, int group) {
        if (c.keyboard) return;
        if (dir > 0) lines.push_back({frame, "up " + c.right, group});
        if (dir < 0) lines.push_back({frame, "up " + c.left, group});
    };
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const SolverMove& m = plan[k];
        // With firstFrame 10, stepFrames 5 and offset -1, move 3 lands on frame 10 + 15 - 1 = 24.
        const std::int64_t f = options.firstFrame + std::int64_t(k) * options.stepFrames + m.offset;
        const int group = int(k);
        if (m.dir != dir) {
            if (c.keyboard) {
                lines.push_back({f, "axis Horizontal " + axisText(m.dir), group});
            } else {
                // Must come before dir takes the new value, or the wrong button would be let go.
                release(f, group);
                if (m.dir > 0) lines.push_back({f, "down " + c.right, group});
                if (m.dir < 0) lines.push_back({f, "down " + c.left, group});
            }
            dir = m.dir;
        }
        if (m.jump) lines.push_back({f, c.keyboard ? "press Space" : "click " + c.jump, group});
        // An index outside the buttons found gives no line.
        if (m.resume >= 0 && std::size_t(m.resume) < c.resumeButtons.size())
            lines.push_back({f, "click " + c.resumeButtons[std::size_t(m.resume)], group});
        if (m.ad && !c.adButton.empty()) {
            lines.push_back({f, "click " + c.adButton, group});
            lines.push_back({f + 2, "ad finish", group});
        }
    }
    if (winFrame >= 0) {
        // Let go once the panel has frozen the level, and leave a frame for the panel to be seen.
        if (c.keyboard && dir != 0) lines.push_back({winFrame + 5, "axis Horizontal 0", -1});
        release(winFrame + 5, -1);
        lines.push_back({winFrame + 10, "dump", -1});
    }
    return lines;
}

std::string linesText(std::vector<ScriptLine> lines) {
    // Offsets can put a later move's lines first, hence the sort. It has to be stable so that an
    // "up" stays ahead of the "down" written after it for the same frame.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
    std::string text;
    for (const ScriptLine& l : lines) text += "at " + std::to_string(l.frame) + " " + l.text + "\n";
    return text;
}

std::string planScript(const std::vector<SolverMove>& plan, const SolverControls& controls,
                       const SolverOptions& options, std::int64_t winFrame) {
    return linesText(planLines(plan, controls, options, winFrame));
}

SolverControls controlsOf(Engine& engine) {
    SolverControls c;
    World& w = engine.world();
    forEachSceneObject(w, [&](GameObject& o) {
        if (o.getComponent<game::movePc>().alive()) c.keyboard = true;
        const Button* b = w.part<Button>(o);
        if (!b || !b->onClick() || !b->onClick()->operation) return;
        const std::string& operation = b->onClick()->operation->name;
        if (operation == "showad" && c.adButton.empty()) c.adButton = w.path(o);
        // SolverMove::resume indexes this list, so its order, that of the scene walk, matters.
        if (operation == "Resume" && c.resumeButtons.size() < 100) c.resumeButtons.push_back(w.path(o));
    });
    return c;
}

}  // namespace barrage
