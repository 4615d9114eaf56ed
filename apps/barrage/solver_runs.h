#pragma once
// How the solver and the level report play runs: each in a forked copy of the process that holds
// the level at its start, so every run begins from exactly the same state (class-wide fields
// included), reporting back through a pipe.
#include <limits.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "apps/barrage/solver.h"
#include "apps/barrage/solver_internal.h"
#include "engine/input/script_player.h"
#include "platform/platform.h"

namespace barrage {

namespace game {
class Movement;
class movePc;
}  // namespace game

constexpr float kFrameTime = 1.0f / 60.0f;

// What a run watches: the player and the goal, found once at the level's start.
struct Probe {
    Handle<GameObject> player, goal;
    Handle<game::Movement> movement;
    Handle<game::movePc> keyboard;
    int level = 0;
    float startHealth = 0;
    int startBonus = 0;
};

Probe makeProbe(Engine& engine, int level);
// The win panel shows: the level is frozen by the panel and, but in build index 65, the win is saved.
bool wonNow(Engine& engine, const Probe& p);
void observe(Engine& engine, const Probe& p, SolverOutcome& out);
// Plays `script` until frame `until` (exclusive), the win, or the player's end.
SolverOutcome play(Engine& engine, const Probe& p, ScriptPlayer& script, std::int64_t until);
// The lines from frame `from` on.
ScriptPlayer playerOf(const std::vector<ScriptLine>& lines, std::int64_t from);

// A record a child writes back: which run, and how it ended.
struct Record {
    std::int32_t index = 0;
    SolverMove move;
    SolverOutcome outcome;
};
static_assert(sizeof(Record) < PIPE_BUF, "records must reach the pipe whole");

void writeRecord(int fd, std::int32_t index, const SolverOutcome& outcome, SolverMove move = {});

struct Child {
    pid_t pid = -1;
    int fd = -1;
    int error = 0;  // why it could not be started
};

// The record of a search process that could not be started; its outcome's frames hold errno.
constexpr std::int32_t kCannotStart = -2;
Record cannotStart(int error);

// Runs `work(fd)` in a forked copy, which ends with _exit so nothing of the parent's is flushed or
// torn down twice.
Child fork(const std::function<void(int)>& work);
// Everything the copy wrote, once it has ended.
std::vector<Record> collect(Child c);
// Runs the tasks `jobs` at a time; each task writes its records to the fd it is given.
std::vector<Record> runAll(const std::vector<std::function<void(int)>>& tasks, int jobs);

}  // namespace barrage
