#pragma once
// Timed routines, delayed calls and delayed destroys, all waiting in game time.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/routine.h"

namespace barrage {

class Engine;
class World;

class Scheduler {
public:
    ~Scheduler();
    // `h` has already run its first step and stopped at a wait.
    void addRoutine(Handle<Behaviour> owner, Routine::handle_type h, double now, std::uint64_t frame);
    void addDelayedCall(Handle<Behaviour> owner, std::string operation, double due);
    void addDelayedDestroy(PoolKind kind, RawHandle thing, double due);

    // Resumes what is due at game time `now`, in the order it was scheduled.
    void runDue(Engine& engine, double now, std::uint64_t frame);
    // A routine ends with the object that runs it.
    void dropOwner(RawHandle behaviour);
    void clear();
    // Routines still waiting.
    std::size_t routineCount() const { return routines_.size(); }
    // Debug builds: no routine waits for an owner that is gone, none is finished yet still held.
    void checkInvariants(const World& world) const;

private:
    struct RoutineEntry {
        Handle<Behaviour> owner;
        Routine::handle_type coroutine;
        double due = 0;
        std::uint64_t dueFrame = 0;  // for waits of one frame
        bool byFrame = false;
    };
    struct CallEntry {
        Handle<Behaviour> owner;
        std::string operation;
        double due = 0;
    };
    struct DestroyEntry {
        PoolKind kind;
        RawHandle thing;
        double due = 0;
    };
    static void schedule(RoutineEntry& e, double now, std::uint64_t frame);
    std::vector<RoutineEntry> routines_;
    std::vector<CallEntry> calls_;
    std::vector<DestroyEntry> destroys_;
};

}  // namespace barrage
