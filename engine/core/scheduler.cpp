#include "engine/core/scheduler.h"

#include <cassert>

#include "engine/core/engine.h"

namespace barrage {

Scheduler::~Scheduler() { clear(); }

void Scheduler::schedule(RoutineEntry& e, double now, std::uint64_t frame) {
    const auto& p = e.coroutine.promise();
    e.byFrame = p.waitFrame;
    e.due = now + p.secondsToWait;
    e.dueFrame = frame + 1;
}

void Scheduler::addRoutine(Handle<Behaviour> owner, Routine::handle_type h, double now, std::uint64_t frame) {
    RoutineEntry e{owner, h};
    schedule(e, now, frame);
    routines_.push_back(e);
}

void Scheduler::addDelayedCall(Handle<Behaviour> owner, std::string operation, double due) {
    calls_.push_back({owner, std::move(operation), due});
}

void Scheduler::addDelayedDestroy(PoolKind kind, RawHandle thing, double due) {
    destroys_.push_back({kind, thing, due});
}

void Scheduler::runDue(Engine& engine, double now, std::uint64_t frame) {
    World& world = engine.world();
    // What is added while running waits for a later frame.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry& e = routines_[i];
        if (!e.coroutine) continue;
        auto* owner = world.behaviour(e.owner.raw());
        if (!owner) {
            e.coroutine.destroy();
            e.coroutine = {};
            continue;
        }
        bool due = e.byFrame ? frame >= e.dueFrame : now >= e.due;
        if (!due) continue;
        auto h = e.coroutine;
        engine.guarded(owner, "routine", [h] {
            h.resume();
            if (h.promise().error) {
                auto error = h.promise().error;
                h.promise().error = nullptr;
                std::rethrow_exception(error);
            }
        });
        // Resuming may have grown the list: find the entry again by index.
        RoutineEntry& again = routines_[i];
        if (h.done()) {
            h.destroy();
            again.coroutine = {};
        } else {
            schedule(again, now, frame);
        }
    }
    std::erase_if(routines_, [](const RoutineEntry& e) { return !e.coroutine; });

    std::vector<CallEntry> due, waiting;
    for (CallEntry& c : calls_) (now >= c.due ? due : waiting).push_back(std::move(c));
    calls_ = std::move(waiting);
    for (const CallEntry& c : due) {
        auto* owner = world.behaviour(c.owner.raw());
        if (!owner) continue;
        const OperationInfo* op = owner->classInfo().operation(c.operation);
        // A name that finds no operation (or one that wants an argument) runs nothing.
        if (!op || op->arg != ValueKind::None) continue;
        engine.guarded(owner, "delayed call", [&] { op->call(owner, {}); });
    }

    for (auto it = destroys_.begin(); it != destroys_.end();) {
        if (now >= it->due) {
            world.requestDestroy(it->kind, it->thing);
            it = destroys_.erase(it);
        } else {
            ++it;
        }
    }
}

void Scheduler::dropOwner(RawHandle behaviour) {
    for (auto& e : routines_)
        if (e.coroutine && e.owner.raw() == behaviour) {
            e.coroutine.destroy();
            e.coroutine = {};
        }
}

void Scheduler::clear() {
    for (auto& e : routines_)
        if (e.coroutine) e.coroutine.destroy();
    routines_.clear();
    calls_.clear();
    destroys_.clear();
}

void Scheduler::checkInvariants(const World& world) const {
#ifndef NDEBUG
    for (const RoutineEntry& e : routines_) {
        if (!e.coroutine) continue;
        assert(world.behaviour(e.owner.raw()) && "a routine outlived its behaviour");
        assert(!e.coroutine.done());
    }
#else
    (void)world;
#endif
}

}  // namespace barrage
