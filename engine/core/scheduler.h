#pragma once
// Timed routines, delayed calls and delayed destroys, all waiting in game time (docs/time.md).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/registry.h"
#include "platform/routine.h"

namespace barrage {

class Engine;
class World;

class Scheduler {
public:
    ~Scheduler();
    // Runs the routine's first step now and keeps it for its later steps. `declared` is the
    // registry entry it was made from (started by name), null for a routine object: a declared
    // routine is made afresh after a failed step, an undeclared one ends there.
    void start(Engine& engine, Behaviour& owner, Routine routine, const RoutineInfo* declared);
    void addDelayedCall(Engine& engine, Handle<Behaviour> owner, std::string operation, float delaySeconds);
    void addDelayedDestroy(PoolKind kind, RawHandle thing, double due);

    // Step 6 of the frame: resumes what is due, in the order it was scheduled. Stands still at
    // time scale 0 and, for routines and calls, while their object is inactive.
    void runDue(Engine& engine);
    // A routine ends with its behaviour (and so with its object); so do its delayed calls.
    void dropOwner(RawHandle behaviour);
    void clear();
    // Routines still waiting.
    std::size_t routineCount() const { return routines_.size(); }
    // Debug builds: no routine waits for an owner that is gone, none is finished yet still held.
    void checkInvariants(const World& world) const;

private:
    // A wait in game time, or until the next frame's step 6.
    struct Wait {
        double due = 0;
        double seenAt = 0;  // game time its owner was last seen active (time inactive does not count)
        std::uint64_t dueFrame = 0;
        bool byFrame = false;
    };
    struct RoutineEntry {
        Handle<Behaviour> owner;
        const RoutineInfo* declared = nullptr;
        Routine::handle_type coroutine;  // none: made afresh when its wait runs out
        Wait wait;
        bool ended = false;
    };
    struct CallEntry {
        Handle<Behaviour> owner;
        std::string operation;
        Wait wait;
        bool done = false;
    };
    struct DestroyEntry {
        PoolKind kind;
        RawHandle thing;
        double due = 0;
    };
    enum class Ready : std::uint8_t { Gone, Waiting, Due };
    static Ready check(Engine& engine, Handle<Behaviour> owner, Wait& wait);
    static Wait secondsFromNow(Engine& engine, double seconds);
    static Wait untilNextFrame(Engine& engine);
    struct Outcome {
        Routine::handle_type coroutine;
        Wait wait;
        bool ended = true;
    };
    // Runs one step of a routine (its first one, made from `declared`, when `coroutine` is none)
    // and decides what becomes of it. Takes the coroutine over.
    static Outcome step(Engine& engine, Behaviour& owner, const RoutineInfo* declared,
                        Routine::handle_type coroutine, bool firstStep);
    static bool runStep(Engine& engine, Behaviour& owner, const RoutineInfo* declared,
                        Routine::handle_type h);

    std::vector<RoutineEntry> routines_;
    std::vector<CallEntry> calls_;
    std::vector<DestroyEntry> destroys_;
};

}  // namespace barrage
