#include "engine/core/scheduler.h"

#include <cassert>
#include <cmath>
#include <utility>

#include "engine/core/engine.h"

namespace barrage {

namespace {
// Owns a coroutine frame until it is handed on, so nothing leaks when a fault unwinds past it.
struct OwnedRoutine {
    Routine::handle_type h;
    explicit OwnedRoutine(Routine::handle_type handle) : h(handle) {}
    OwnedRoutine(const OwnedRoutine&) = delete;
    OwnedRoutine& operator=(const OwnedRoutine&) = delete;
    ~OwnedRoutine() { reset(); }
    void reset() {
        if (h) h.destroy();
        h = {};
    }
    Routine::handle_type release() { return std::exchange(h, {}); }
};

bool frozen(const Engine& engine) { return !(engine.timeScale() > 0); }
}  // namespace

Scheduler::~Scheduler() { clear(); }

Scheduler::Wait Scheduler::secondsFromNow(Engine& engine, double seconds) {
    Wait w;
    // A negative or NaN wait is no wait: it runs out at the next routine step.
    if (std::isnan(seconds) || seconds < 0) seconds = 0;
    w.seenAt = engine.gameTime();
    w.due = w.seenAt + seconds;
    return w;
}

Scheduler::Wait Scheduler::untilNextFrame(Engine& engine) {
    Wait w;
    w.seenAt = engine.gameTime();
    w.byFrame = true;
    w.dueFrame = engine.frame() + 1;
    return w;
}

Scheduler::Ready Scheduler::check(Engine& engine, Handle<Behaviour> owner, Wait& wait) {
    World& world = engine.world();
    Behaviour* b = world.behaviour(owner.raw());
    const GameObject* o = b ? world.object(b->gameObject()) : nullptr;
    if (!o) return Ready::Gone;
    const double now = engine.gameTime();
    if (!o->activeInHierarchy()) {
        // Time passes its inactive owner by: the wait keeps what it had left.
        wait.due += now - wait.seenAt;
        wait.seenAt = now;
        return Ready::Waiting;
    }
    wait.seenAt = now;
    const bool due = wait.byFrame ? engine.frame() >= wait.dueFrame : now >= wait.due;
    return due ? Ready::Due : Ready::Waiting;
}

bool Scheduler::runStep(Engine& engine, Behaviour& owner, const RoutineInfo* declared,
                        Routine::handle_type h) {
    bool failed = false;
    engine.guarded(&owner, declared ? std::string_view(declared->name) : std::string_view("routine"), [&] {
        h.resume();
        if (std::exception_ptr error = std::exchange(h.promise().error, nullptr)) {
            failed = true;
            std::rethrow_exception(error);
        }
    });
    return !failed;
}

// After a failed step a declared routine is made afresh and its first step runs at once, so a
// routine that waits first (a cannon) begins its next wait as if the failed step had ended
// there. When a first step fails, the next try comes at the next frame, never in a tight loop.
Scheduler::Outcome Scheduler::step(Engine& engine, Behaviour& owner, const RoutineInfo* declared,
                                   Routine::handle_type coroutine, bool firstStep) {
    OwnedRoutine current(coroutine);
    bool fresh = firstStep || !current.h;
    for (;;) {
        if (!current.h && declared) current.h = declared->make(owner).release();
        if (!current.h) return {};
        if (runStep(engine, owner, declared, current.h)) {
            if (current.h.done()) return {};
            const auto& p = current.h.promise();
            Wait wait = p.waitFrame ? untilNextFrame(engine) : secondsFromNow(engine, p.secondsToWait);
            return {current.release(), wait, false};
        }
        current.reset();
        if (!declared) return {};
        if (fresh) return {{}, untilNextFrame(engine), false};
        fresh = true;
    }
}

void Scheduler::start(Engine& engine, Behaviour& owner, Routine routine, const RoutineInfo* declared) {
    Routine::handle_type h = routine.release();
    if (!h) return;
    Outcome out = step(engine, owner, declared, h, true);
    if (!out.ended) routines_.push_back({owner.handle(), declared, out.coroutine, out.wait, false});
}

void Scheduler::addDelayedCall(Engine& engine, Handle<Behaviour> owner, std::string operation,
                               float delaySeconds) {
    calls_.push_back({owner, std::move(operation), secondsFromNow(engine, delaySeconds), false});
}

void Scheduler::addDelayedDestroy(PoolKind kind, RawHandle thing, double due) {
    destroys_.push_back({kind, thing, due});
}

void Scheduler::runDue(Engine& engine) {
    if (frozen(engine)) return;
    World& world = engine.world();
    // What is scheduled while this step runs waits for a later frame. A step that freezes the
    // level stops the rest of this one.
    const std::size_t routinesBefore = routines_.size();
    for (std::size_t i = 0; i < routinesBefore && !frozen(engine); ++i) {
        if (routines_[i].ended) continue;
        Ready ready = check(engine, routines_[i].owner, routines_[i].wait);
        if (ready == Ready::Waiting) continue;
        if (ready == Ready::Gone) {
            if (routines_[i].coroutine) routines_[i].coroutine.destroy();
            routines_[i].coroutine = {};
            routines_[i].ended = true;
            continue;
        }
        Behaviour& owner = *world.behaviour(routines_[i].owner.raw());
        // A step may start routines, which moves the list: write the outcome back by index.
        Outcome out =
            step(engine, owner, routines_[i].declared, std::exchange(routines_[i].coroutine, {}), false);
        RoutineEntry& again = routines_[i];
        again.coroutine = out.coroutine;
        again.wait = out.wait;
        again.ended = out.ended;
    }
    std::erase_if(routines_, [](const RoutineEntry& e) { return e.ended; });

    const std::size_t callsBefore = calls_.size();
    for (std::size_t i = 0; i < callsBefore && !frozen(engine); ++i) {
        if (calls_[i].done) continue;
        Ready ready = check(engine, calls_[i].owner, calls_[i].wait);
        if (ready == Ready::Waiting) continue;
        calls_[i].done = true;
        Behaviour* owner = ready == Ready::Gone ? nullptr : world.behaviour(calls_[i].owner.raw());
        if (!owner) continue;
        const OperationInfo* op = owner->classInfo().operation(calls_[i].operation);
        // A name that finds no operation (or one that wants an argument) runs nothing.
        if (!op || op->arg != ValueKind::None) continue;
        engine.guarded(owner, op->name, [&] { op->call(owner, {}); });
    }
    std::erase_if(calls_, [](const CallEntry& c) { return c.done; });

    if (frozen(engine)) return;
    const double now = engine.gameTime();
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
        if (e.owner.raw() == behaviour) {
            if (e.coroutine) e.coroutine.destroy();
            e.coroutine = {};
            e.ended = true;
        }
    std::erase_if(routines_, [](const RoutineEntry& e) { return e.ended; });
    std::erase_if(calls_, [behaviour](const CallEntry& c) { return c.owner.raw() == behaviour; });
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
    for (const CallEntry& c : calls_)
        assert(world.behaviour(c.owner.raw()) && "a delayed call outlived its behaviour");
    for (const RoutineEntry& e : routines_) {
        assert(!e.ended && "an ended routine is still held");
        assert((e.coroutine || e.declared) && "a routine with nothing to resume");
        if (!e.coroutine) continue;
        assert(world.behaviour(e.owner.raw()) && "a routine outlived its behaviour");
        assert(!e.coroutine.done());
    }
#else
    (void)world;
#endif
}

}  // namespace barrage
