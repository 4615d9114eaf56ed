/*
 * Plays candidate runs of a level and carries their results back to the searching process. A probe
 * taken at the level's start fixes what to watch; each run then steps the engine until a win, the
 * loss of the player or a frame limit, and its end state is measured against that probe. Tasks run
 * in forked children that write fixed-size records into a pipe, and the parent reads each pipe to
 * its end before it reaps the child. The probe must be made before play begins, since lost health
 * and bonus are differences from its values.
 */
#include "apps/barrage/solver_runs.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/headless_run.h"
#include "engine/input/input_script.h"
#include "engine/prefs/prefs_store.h"
#include "game/flow/you_win_text.h"
#include "game/player/move_pc.h"
#include "game/player/movement.h"

namespace barrage {

// The first object found with either player class becomes the player, and Movement wins if it has
// both, so at most one of the two component handles is set. Later code relies on that to choose
// where health is read from.
Probe makeProbe(Engine& engine, int level) {
    Probe p;
    p.level = level;
    forEachSceneObject(engine.world(), [&](GameObject& o) {
        if (!p.player.alive()) {
            if (auto m = o.getComponent<game::Movement>(); m.alive())
                p.player = o.handle(), p.movement = m;
            else if (auto k = o.getComponent<game::movePc>(); k.alive())
                p.player = o.handle(), p.keyboard = k;
        }
        if (!p.goal.alive() && o.compareTag("Win")) p.goal = o.handle();
    });
    if (p.movement.alive()) p.startHealth = float(p.movement->PH);
    if (p.keyboard.alive()) p.startHealth = p.keyboard->h;
    p.startBonus = game::Movement::add;
    return p;
}

bool wonNow(Engine& engine, const Probe& p) {
    if (!game::YouWinText::YWG || engine.timeScale() != 0) return false;
    // The panel can be up before the save has caught up: on level 12 a stored 11 is not yet a win,
    // while 12 or more is.
    return p.level == 65 || engine.prefs().getInt("LevelPassed") >= p.level;
}

void observe(Engine& engine, const Probe& p, SolverOutcome& out) {
    out.valid = true;
    out.bonus = game::Movement::add;
    out.bonusLost = std::max(0, p.startBonus - game::Movement::add);
    GameObject* player = engine.world().object(p.player);
    out.alive = player != nullptr && (p.movement.alive() || p.keyboard.alive());
    // A lost player leaves position, speed, distance and health loss at their defaults, so `alive`
    // must be checked before a distance of 0 is read as having arrived.
    if (!out.alive) return;
    Vec3 pos = player->position();
    out.x = pos.x, out.y = pos.y;
    if (const RigidBody* b = engine.world().part<RigidBody>(*player)) {
        Vec3 v = b->velocity();
        out.vx = v.x, out.vy = v.y;
    }
    float health = p.movement.alive() ? float(p.movement->PH) : p.keyboard->h;
    out.healthLost = int(std::lround(std::max(0.0f, p.startHealth - health)));
    out.startHealth = p.startHealth;
    if (GameObject* goal = engine.world().object(p.goal)) {
        Vec3 g = goal->position();
        // Below the goal counts, and above it only once near: climbing over a step on the way
        // is progress, floating over the goal is not.
        const float dx = std::fabs(g.x - pos.x);
        // With the goal at (10, 4), a player at (4, 2) gets 6 + 0.5 * 2 = 7, one at (4, 6) gets 6
        // because its extra height is ignored, and one at (9, 6) gets 1 + 0.5 * 2 = 2.
        out.distance =
            dx + 0.5f * std::max(0.0f, g.y - pos.y) + (dx < 2 ? 0.5f * std::max(0.0f, pos.y - g.y) : 0);
    }
}

SolverOutcome play(Engine& engine, const Probe& p, ScriptPlayer& script, std::int64_t until) {
    SolverOutcome out;
    while (std::int64_t(engine.frame()) < until) {
        runHeadlessFrame(engine, &script, kFrameTime);
        ++out.frames;
        if (wonNow(engine, p)) {
            out.won = true;
            out.winFrame = std::int64_t(engine.frame()) - 1;
            break;
        }
        if (!engine.world().object(p.player)) break;
    }
    std::uint64_t frames = out.frames;
    observe(engine, p, out);
    out.frames = frames;
    // A win stops time as well, so it is ruled out before a zero time scale is taken for another
    // panel.
    out.frozen = !out.won && engine.timeScale() == 0;
    // A plan that acts on an object that is gone fails its replay: it counts as lost.
    if (engine.scriptFault()) out.won = false, out.alive = false;
    return out;
}

// The kept lines hold their original frame numbers, so the script suits an engine already standing
// at `from`, not one restarted at zero.
ScriptPlayer playerOf(const std::vector<ScriptLine>& lines, std::int64_t from) {
    std::vector<ScriptLine> kept;
    for (const ScriptLine& l : lines)
        if (l.frame >= from) kept.push_back(l);
    return ScriptPlayer(InputScript::parse(linesText(kept), "plan"));
}

void writeRecord(int fd, std::int32_t index, const SolverOutcome& outcome, SolverMove move) {
    Record r;
    r.index = index;
    r.move = move;
    r.outcome = outcome;
    const char* p = reinterpret_cast<const char*>(&r);
    std::size_t left = sizeof r;
    // A write may take only part of the record, so the loop goes on from where it stopped. On an
    // error the rest is dropped, and the reader ignores an incomplete tail.
    while (left) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) return;
        p += n, left -= std::size_t(n);
    }
}

Record cannotStart(int error) {
    Record r;
    r.index = kCannotStart;
    r.outcome.frames = static_cast<std::uint64_t>(error);
    return r;
}

Child fork(const std::function<void(int)>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return {-1, -1, errno};
    // Text still buffered here would be copied into the child and printed twice if the child
    // flushed its streams.
    std::cout.flush();
    std::cerr.flush();
    pid_t pid = ::fork();
    if (pid < 0) {
        // Saved first, because the close calls below may overwrite errno.
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return {-1, -1, error};
    }
    if (pid == 0) {
        ::close(fds[0]);
        try {
            work(fds[1]);
        } catch (...) {
            // An engine fault in a run: it reports nothing, and counts as lost.
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent's write end is closed by now; were it still open, reading in `collect` would
    // never reach the end of the stream.
    return {pid, fds[0], 0};
}

std::vector<Record> collect(Child c) {
    std::vector<Record> records;
    if (c.pid < 0) return records;
    std::string bytes;
    char buf[4096];
    // The pipe is drained before the wait: a child with more output than the pipe holds blocks
    // until someone reads, so waiting first could hang both.
    for (;;) {
        ssize_t n = ::read(c.fd, buf, sizeof buf);
        if (n > 0)
            bytes.append(buf, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(c.fd);
    int status = 0;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    for (std::size_t at = 0; at + sizeof(Record) <= bytes.size(); at += sizeof(Record)) {
        Record r;
        // Copied out because the byte buffer promises no alignment for a Record.
        std::memcpy(&r, bytes.data() + at, sizeof r);
        records.push_back(r);
    }
    return records;
}

// Works in batches: 10 tasks with 4 jobs run as 4, 4 and 2, and a batch ends before the next
// starts. Records come back in task order, whichever child finishes first. `jobs` must be at least
// 1, or the loop would not advance.
std::vector<Record> runAll(const std::vector<std::function<void(int)>>& tasks, int jobs) {
    std::vector<Record> all;
    for (std::size_t at = 0; at < tasks.size(); at += std::size_t(jobs)) {
        std::vector<Child> running;
        for (std::size_t i = at; i < std::min(tasks.size(), at + std::size_t(jobs)); ++i)
            running.push_back(fork(tasks[i]));
        for (Child c : running) {
            if (c.pid < 0) all.push_back(cannotStart(c.error));
            auto records = collect(c);
            all.insert(all.end(), records.begin(), records.end());
        }
    }
    return all;
}

}  // namespace barrage
