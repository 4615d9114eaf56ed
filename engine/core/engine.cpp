/*
 * Runs the game: it loads scene definitions, replaces one scene by another and takes the running
 * one through its frames. A frame applies input, starts waiting behaviours, moves the clock, steps
 * physics, runs updates, routines and late updates, then sends notifications and cleans up.
 * Destroys and scene loads asked for on the way are held until that cleanup, so hooks do not lose
 * the scene they run in. Calls into game code go through one boundary that logs game errors and
 * lets other exceptions out. World and physics exchange poses around each fixed step, so neither
 * may be changed alone.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "engine/audio/audio_device.h"
#include "engine/audio/clip_files.h"
#include "engine/core/scene_builder.h"
#include "engine/log/log_system.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/prefs_store.h"
#include "engine/scene/scene_loader.h"
#include "platform/errors.h"

namespace barrage {

namespace {
// Splits a physics key back into the first two handle fields, the high 32 bits and the low 32:
// 0x0000000500000002 gives 5 and 2. The key carries no world serial, so this world's is added. The
// result is null once the object is gone, and callers must check.
GameObject* objectOfKey(const World& w, std::uint64_t key) {
    return w.object(detail::typedHandle<GameObject>(
        RawHandle{std::uint32_t(key >> 32), std::uint32_t(key & 0xffffffffu), w.serial()}));
}
}  // namespace

// A null store or audio device is replaced by an in-memory store or a null device, so the rest of
// the engine uses both without testing them.
Engine::Engine(const Registry& registry, LogSystem& log, std::unique_ptr<PrefsStore> prefs,
               std::unique_ptr<AudioDevice> audio, EngineOptions options)
    : registry_(registry),
      log_(log),
      prefs_(prefs ? std::move(prefs) : PrefsStore::inMemory()),
      audio_(audio ? std::move(audio) : makeNullAudioDevice()),
      options_(std::move(options)),
      physics_(std::make_unique<PhysicsWorld>(PhysicsDef{}.gravity)) {
    registry_.resetClassWide();  // every run starts from program-start state
    world_.attach(physics_.get(), audio_.get());
}

Engine::~Engine() {
    CurrentEngineScope current(*this);  // routines and behaviours end in their own engine
    scheduler_.clear();
    dropPhysics();
    world_.clearScene();
}

bool Engine::loadSceneList(std::string& error) {
    LoadErrors errors;
    SceneListDef list;
    if (!barrage::loadSceneList(options_.assetsDir, list, errors)) {
        error = errors.lines.empty() ? "cannot read the scene list" : errors.lines.front();
        return false;
    }
    setSceneList(std::move(list));
    return true;
}

// The id is cleared before reading, so a failed load leaves it empty rather than holding an
// earlier value. settingsRead_ is set first as well and therefore records the attempt, not its
// success.
bool Engine::loadSettings() {
    GameSettings settings;
    LoadErrors errors;
    adsGameId_.clear();
    settingsRead_ = true;
    if (!barrage::loadSettings(options_.assetsDir, settings, errors)) {
        logLine(LogLevel::Error, (errors.lines.empty() ? std::string("settings.json: not valid settings")
                                                       : errors.lines.front()) +
                                     "; adverts fail in this run");
        return false;
    }
    adsGameId_ = settings.adsGameId;
    return true;
}

void Engine::setSceneList(SceneListDef list) {
    sceneList_ = std::move(list);
    // One empty slot per scene, which sceneDef fills on first use; setting a new list also forgets
    // the definitions cached for the old one.
    sceneDefs_.assign(sceneList_.scenes.size(), nullptr);
}

// Loads a scene's definition on first request and serves it from the cache afterwards. A failed
// load leaves the slot empty, so the next request reads the file again. Null is returned with the
// reason in error.
std::shared_ptr<const SceneDef> Engine::sceneDef(int index, std::string& error) {
    if (index < 0 || index >= sceneCount()) {
        error = "no scene with build index " + std::to_string(index) + " (the scene list holds 0 to " +
                std::to_string(sceneCount() - 1) + ")";
        return nullptr;
    }
    if (!sceneDefs_[index]) {
        auto def = std::make_shared<SceneDef>();
        LoadErrors errors;
        const std::string& name = sceneList_.scenes[index];
        std::string path = (std::filesystem::path(sceneList_.folder) / name).string();
        if (!loadSceneFile(path, name, registry_, *def, errors)) {
            error = errors.lines.empty() ? name + ": not a valid scene" : errors.lines.front();
            // The first line goes back to the caller in error, so only the ones after it are
            // logged here.
            for (std::size_t i = 1; i < errors.lines.size(); ++i) logLine(LogLevel::Error, errors.lines[i]);
            return nullptr;
        }
        sceneDefs_[index] = std::move(def);
    }
    return sceneDefs_[index];
}

bool Engine::startScene(int buildIndex, std::string& error) {
    CurrentEngineScope current(*this);
    auto def = sceneDef(buildIndex, error);
    // The definition is fetched before anything is torn down, so a scene that cannot be loaded
    // leaves the running one untouched.
    if (!def) return false;
    replaceScene(buildIndex, std::move(def));
    return true;
}

void Engine::startSceneDef(std::shared_ptr<const SceneDef> def, int buildIndex) {
    CurrentEngineScope current(*this);
    replaceScene(buildIndex, std::move(def));
}

// Tears down the old scene, then sets up physics and per-scene state, and builds last, because the
// builder works on this engine and needs the new physics world attached. def must not be null, as
// its physics settings are read straight away.
void Engine::replaceScene(int index, std::shared_ptr<const SceneDef> def) {
    scheduler_.clear();
    dropPhysics();
    world_.clearScene();
    // The result is thrown away on purpose: the scheduler is already empty, and endOfFrame should
    // not be handed behaviours of the old scene later.
    world_.takeRemovedBehaviours();
    physics_ = std::make_unique<PhysicsWorld>(def->physics.gravity);
    world_.attach(physics_.get(), audio_.get());
    fixedStep_ = def->physics.fixedStep;
    maxSteps_ = def->physics.maxStepsPerFrame;
    // Time left over from the old scene must not cause a step in the new one.
    physicsAccumulator_ = 0;
    ui_.sceneReplaced();
    burstWatch_.clear();
    bursts_.clear();
    registry_.sceneReplaced();
    activeDef_ = std::move(def);
    activeIndex_ = index;
    SceneBuilder(*this).buildScene(*activeDef_);
    // The baseline for spawnedObjects: whatever exists at this point counts as part of the scene
    // and not towards the spawn limit.
    builtObjects_ = world_.objectCount();
    refusedSpawns_.clear();
    physics_->findFirstContacts();
}

// The whole physics world goes at once before the scene's objects: taking its bodies out one by
// one would have Bullet walk its pairs for each.
void Engine::dropPhysics() {
    // The world lets go of the physics pointer before the object behind it is destroyed, so
    // clearing the scene afterwards cannot reach freed memory through it.
    world_.attach(nullptr, audio_.get());
    physics_.reset();
}

void Engine::runFrame(const FrameInput& in) {
    CurrentEngineScope current(*this);
    dt_ = in.dt;
    if (!std::isfinite(dt_) || dt_ < 0) {
        // The runners refuse such times; one that slips through must not poison game time.
        logLine(LogLevel::Error,
                fmt::format("frame {}: frame time {} is not a time; the frame runs as 0 s", frame_, in.dt));
        dt_ = 0;
    }
    // Real frame time, untouched by the time scale, so it keeps running while the game is frozen;
    // the bursts are aged by it.
    runSeconds_ += dt_;
    input_.beginFrame();
    for (const InputChange& c : in.input) input_.apply(c);
    if (in.background) enterBackground();
    input_.updateAxes(dt_);
    if (in.screen) ui_.setScreen(*in.screen);
    ui_.applyInput(in.uiActions, in.uiEvents);
    // Starts come before the clock and the updates, so a behaviour waiting on an active object
    // gets its start ahead of its first update in the same frame.
    runStarts();
    advanceClock();
    stepPhysics();
    runUpdates(false);
    scheduler_.runDue(*this);
    runUpdates(true);
    ads_.step(dt_, in.adOutcomes);
    notificationsDue_.clear();  // what a fault left behind is not sent again
    // The due list is swapped out before the calls, so a notification that queues another adds to
    // the other list: the loop is not disturbed and the new one waits for the next frame.
    notificationsDue_.swap(notifications_);
    for (auto& n : notificationsDue_) n();
    notificationsDue_.clear();
    endOfFrame();
    audio_->update();
    // About once a second of frames: a store another copy holds is usually free again by then.
    if (saves_.pending() && frame_ % kSaveRetryFrames == 0)
        if (auto line = saves_.retry()) logLine(LogLevel::Info, *line);
    ++frame_;
}

// Tries at once, whatever the frame number, and returns true when no write is left waiting.
bool Engine::settleSaves() {
    if (auto line = saves_.retry()) logLine(LogLevel::Info, *line);
    return !saves_.pending();
}

// Behaviours of active objects in creation order; those created meanwhile wait for the next pass.
template <class F>
void Engine::forEachActiveBehaviour(F&& f) {
    // The count is taken once, but the list is read again by index for each step, because f may
    // add behaviours and make the vector reallocate.
    const std::size_t n = world_.behaviourOrder().size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = world_.behaviour(world_.behaviourOrder()[i].raw());
        GameObject* o = b ? world_.object(b->gameObject()) : nullptr;
        if (o && o->activeInHierarchy()) f(*b);
    }
}

// Only behaviours not started yet are walked, in creation order; those created meanwhile wait
// for the next pass, and those on hidden objects for one where they are shown.
void Engine::runStarts() {
    std::vector<Handle<Behaviour>>& waiting = world_.unstarted();
    const std::size_t n = waiting.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Handle<Behaviour> h = waiting[i];  // by value: a start may add behaviours
        Behaviour* b = world_.behaviour(h.raw());
        // Behaviours that are gone or already started are not kept, so they leave the waiting list
        // for good.
        if (!b || World::started(*b)) continue;
        GameObject* o = world_.object(b->gameObject());
        if (!o || !o->activeInHierarchy()) {
            // Keeps hidden ones by moving them to the front. With A hidden, B shown, C hidden and
            // B's start adding D, the list reads A, C, C, D with kept 2 and n 3; the erase below
            // removes the third entry and leaves A, C, D.
            if (o) waiting[kept++] = h;
            continue;
        }
        // Marked before the call, so a start that fails is logged once and not repeated every
        // frame.
        World::markStarted(*b);
        guarded(b, "start", [b] { b->start(); });
    }
    waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(kept),
                  waiting.begin() + static_cast<std::ptrdiff_t>(n));
}

void Engine::runUpdates(bool late) {
    const std::uint8_t hook = late ? kLateUpdates : kUpdates;
    const std::size_t n = world_.behaviourOrder().size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = world_.behaviour(world_.behaviourOrder()[i].raw());
        // Classes without this hook are passed over before the object lookup. The active test
        // further down happens right before each call, so a behaviour hidden by an earlier one in
        // the same pass is skipped.
        if (!b || !(b->classInfo().frameHooks & hook) || !World::started(*b)) continue;
        const GameObject* o = world_.object(b->gameObject());
        if (!o || !o->activeInHierarchy()) continue;
        if (late)
            guarded(b, "lateUpdate", [b] { b->lateUpdate(); });
        else
            guarded(b, "update", [b] { b->update(); });
    }
}

// Refuses NaN, infinities and negative numbers and keeps the old scale. Minus zero passes the
// test, as it is not less than 0, and is turned into plain 0 below.
bool Engine::setTimeScale(float s) {
    if (!std::isfinite(s) || s < 0) {
        logLine(LogLevel::Error,
                fmt::format("Time.setScale({}) refused: the time scale is a finite number of 0 or "
                            "more; it stays {}",
                            s, timeScale_));
        return false;
    }
    timeScale_ = s == 0 ? 0.0f : s;  // never -0
    return true;
}

// Game time moves in its own step, before physics: what the frame's hooks, routines and delayed
// calls see as "now" does not depend on whether a physics step ran.
void Engine::advanceClock() {
    const double scaled = double(dt_) * double(timeScale_);
    frameGameTime_ = scaled > 0 ? scaled : 0;
    gameTime_ += frameGameTime_;
}

void Engine::stepPhysics() {
    if (frameGameTime_ <= 0) return;
    // Unused time carries over to later frames. With a step of 0.02, a frame of 0.05 runs two
    // steps and keeps 0.01; with at most 4 steps, a frame of 0.5 runs four, and the 0.42 left is
    // dropped. The 1e-9 in the loop test lets a sum that rounding left just short of a step still
    // count as one.
    physicsAccumulator_ += frameGameTime_;
    auto t0 = std::chrono::steady_clock::now();
    int steps = 0;
    // A hook that freezes the level (a panel setting the scale to 0) stops the frame's remaining steps.
    while (physicsAccumulator_ + 1e-9 >= fixedStep_ && steps < maxSteps_ && timeScale_ > 0) {
        // The order matters: objects moved by game code go in before the step so they collide
        // where they now stand, and the results come back before the events, so hooks see the
        // poses after the step.
        pushMovedToPhysics();
        physics_->step(fixedStep_);
        pullFromPhysics();
        deliverPhysicsEvents();
        physicsAccumulator_ -= fixedStep_;
        ++steps;
    }
    // A long hitch (or a freeze) drops the backlog instead of spiralling.
    if (physicsAccumulator_ >= fixedStep_) physicsAccumulator_ = 0;
    physicsMs_ = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

namespace {
// Colliders of inactive objects are out of the world, as if they were not there.
void enableBodies(const World& w, PhysicsWorld& physics, const GameObject& o) {
    // Activity depends on the parents too, so a change at one object is applied to the whole
    // subtree below it.
    physics.setEnabled(w.physicsId(o), o.activeInHierarchy());
    for (const auto& h : o.children())
        if (const GameObject* child = w.object(h)) enableBodies(w, physics, *child);
}

// Everything with a collider under an object that moved goes where it is now drawn: the parts of a
// body, kinematic bodies, scenery under a moved group, and bodies carried along by a moved parent.
void pushDescendants(const World& w, PhysicsWorld& physics, const GameObject& o) {
    for (const auto& h : o.children()) {
        const GameObject* child = w.object(h);
        if (!child) continue;
        // An id of 0 means the child has no body, but the walk still goes on below it, since
        // deeper objects may have one.
        if (std::uint32_t id = w.physicsId(*child))
            physics.setTransform(id, child->position(), child->rotation().usable());
        pushDescendants(w, physics, *child);
    }
}
}  // namespace

void Engine::pushMovedToPhysics() {
    // The same scratch list is used for both kinds of change, so the first must be worked through
    // before takeMoved refills it. Handles whose object has gone since are skipped.
    world_.takeActiveChanged(changedScratch_);
    for (const auto& h : changedScratch_)
        if (GameObject* o = world_.object(h)) enableBodies(world_, *physics_, *o);
    world_.takeMoved(changedScratch_);
    for (const auto& h : changedScratch_) {
        GameObject* o = world_.object(h);
        if (!o) continue;
        physics_->setTransform(world_.physicsId(*o), o->position(), o->rotation().usable());
        pushDescendants(world_, *physics_, *o);
    }
}

void Engine::pullFromPhysics() {
    Vec3 p;
    Quat r;
    // Thousands of bodies can move in a step, and their objects lie all over the heap: each one is
    // asked for a few bodies ahead, so the cache misses overlap instead of coming one by one.
    constexpr std::size_t kAhead = 8;
    const auto& moved = physics_->movedBodies();
    const auto prefetch = [&](std::size_t i) {
        if (i < moved.size())
            if (const GameObject* o = objectOfKey(world_, moved[i].second)) World::prefetchPose(*o);
    };
    // Warms up entries 0 to 7; the main loop then asks for entry 8 while handling entry 0, and so
    // on. Indexes past the end are ignored by prefetch.
    for (std::size_t i = 0; i < kAhead; ++i) prefetch(i);
    for (std::size_t i = 0; i < moved.size(); ++i) {
        prefetch(i + kAhead);
        const auto& [id, key] = moved[i];
        GameObject* o = objectOfKey(world_, key);
        if (!o) continue;
        physics_->getTransform(id, p, r);
        world_.setFromPhysics(*o, p, r);
        // Before the next step, so the parts are where the body is when it collides again.
        pushDescendants(world_, *physics_, *o);
    }
}

// Hands each physics event to both objects. Both are looked up again for every delivery, because a
// hook run for an earlier event may have changed things; only the receiving side has to be active.
void Engine::deliverPhysicsEvents() {
    // Copy: hooks may spawn bodies, which must not disturb this step's list.
    std::vector<PhysicsEvent> events = physics_->events();
    auto deliver = [this](std::uint64_t selfKey, std::uint64_t otherKey, PhysicsEvent::Kind kind) {
        GameObject* self = objectOfKey(world_, selfKey);
        GameObject* other = objectOfKey(world_, otherKey);
        if (!self || !other || !self->activeInHierarchy()) return;
        Handle<GameObject> otherHandle = other->handle();
        // The source's own enter sound plays before any hook runs, and an empty enter tag accepts
        // every object.
        if (kind == PhysicsEvent::Kind::TriggerEnter)
            if (AudioSource* s = world_.part<AudioSource>(*self);
                s && s->playOnEnter() && (s->enterTag().empty() || other->compareTag(s->enterTag())))
                s->playOneShot(s->clip());
        // A copy, because a hook may change the object's behaviours while they are being walked;
        // each handle is resolved again before its call.
        std::vector<Handle<Behaviour>> behaviours = self->behaviours();
        for (const auto& bh : behaviours) {
            auto* b = world_.behaviour(bh.raw());
            if (!b) continue;
            switch (kind) {
                case PhysicsEvent::Kind::TriggerEnter:
                    guarded(b, "onTriggerEnter", [&] { b->onTriggerEnter(otherHandle); });
                    break;
                case PhysicsEvent::Kind::ContactBegin:
                    guarded(b, "onContactBegin", [&] { b->onContactBegin(otherHandle); });
                    break;
                case PhysicsEvent::Kind::ContactEnd:
                    guarded(b, "onContactEnd", [&] { b->onContactEnd(otherHandle); });
                    break;
            }
        }
    };
    for (const PhysicsEvent& e : events) {
        deliver(e.a, e.b, e.kind);
        deliver(e.b, e.a, e.kind);
    }
}

void Engine::endOfFrame() {
    // Positions are noted just before the destroys are carried out, since afterwards the objects
    // can no longer be asked where they stood.
    for (auto& [h, at] : burstWatch_)
        if (const GameObject* o = world_.object(h)) at = o->position();
    world_.flushDestroys();
    // What was removed this frame bursts where it last stood.
    std::erase_if(burstWatch_, [this](const std::pair<Handle<GameObject>, Vec3>& w) {
        // An object still alive stays on watch. One that is gone leaves the list and becomes a
        // burst, which is dropped once it is more than 1 second old by runSeconds_.
        if (world_.object(w.first)) return false;
        bursts_.push_back({w.second, runSeconds_});
        return true;
    });
    std::erase_if(bursts_, [this](const Burst& b) { return runSeconds_ - b.start > 1; });
    // Work owned by removed behaviours has to leave the scheduler before the invariant checks that
    // follow.
    for (RawHandle b : world_.takeRemovedBehaviours()) scheduler_.dropOwner(b);
    world_.checkInvariants();
    scheduler_.checkInvariants(world_);
    if (!pendingLoad_) return;
    int index = *pendingLoad_;
    // Cleared before loading, so a scene that fails to load is reported once rather than every
    // frame, and a load asked for while the new scene is being built is kept for the next frame.
    pendingLoad_.reset();
    std::string error;
    auto def = sceneDef(index, error);
    if (!def) {
        logLine(LogLevel::Error, "cannot load the scene: " + error + "; staying in build index " +
                                     std::to_string(activeIndex_));
        return;
    }
    replaceScene(index, std::move(def));
}

void Engine::notifyApplicationQuit() {
    CurrentEngineScope current(*this);
    forEachActiveBehaviour(
        [this](Behaviour& b) { guarded(&b, "onApplicationQuit", [&b] { b.onApplicationQuit(); }); });
}

void Engine::logLine(LogLevel level, std::string_view text) { log_.write(level, text); }

// Finds which handle an address belongs to, for error messages. The behaviour's own fields and
// class-wide values give a bare name, those of other classes a "Class.name", and an address that
// matches none, such as a local copy of a handle, gives an empty string.
std::string Engine::fieldName(const Behaviour* b, const void* address) const {
    if (!address) return {};
    if (b) {
        for (const FieldInfo& f : b->classInfo().fields)
            if (f.address(*b) == address) return f.name;
        for (const ClassWideInfo& w : b->classInfo().classWide)
            if (w.address == address) return w.name;
    }
    // Another class's class-wide handle (the win panel reaching the level controller's).
    for (const auto& c : registry_.classes())
        for (const ClassWideInfo& w : c->classWide)
            if (w.address == address) return c->name + "." + w.name;
    return {};
}

// Runs a hook so that the game errors caught below cost only that hook and the frame goes on. b
// may be null for calls without a behaviour. It is read again after a failure to name the class,
// so it must outlive fn.
void Engine::guarded(Behaviour* b, std::string_view hook, const std::function<void()>& fn) {
    auto where = [&] {
        std::string s = b ? b->classInfo().name + "." : std::string();
        s += hook;
        return s;
    };
    // Puts the previous behaviour back on every way out, exceptions included. If A's hook leads to
    // a guarded call on B, running_ goes from A to B and back to A, so spawn names the right one.
    struct Running {
        Behaviour*& slot;
        Behaviour* outer;
        ~Running() { slot = outer; }
    } running{running_, std::exchange(running_, b)};
    try {
        fn();
    } catch (const MissingReference& e) {
        std::string field = fieldName(b, e.handleAddress());
        logLine(LogLevel::Error,
                where() + ": " + (field.empty() ? "a reference" : field) + " is none (" + e.what() + ")");
    } catch (const SpawnRefused& e) {
        // Refusals after the first of their kind are swallowed silently; told() carries the choice
        // made in spawn.
        if (e.told()) logLine(LogLevel::Error, where() + ": " + e.what());
    } catch (const GameError& e) {
        logLine(LogLevel::Error, where() + ": " + e.what());
    }
    // Anything else is the engine's own fault: it leaves the frame.
}

void Engine::callBinding(const UiBinding& binding, const char* control) {
    const OperationInfo* op = binding.operation;
    if (!op) return;
    if (op->classWide) {
        // There is no behaviour to take the class name from, so it is put into the hook text
        // instead.
        guarded(nullptr, op->className + "." + op->name, [&] { op->call(nullptr, binding.arg); });
        return;
    }
    auto* target = world_.behaviour(binding.target.raw());
    if (!target) {
        logLine(LogLevel::Error, std::string(control) + ": " + op->className + "." + op->name +
                                     " cannot run: its behaviour is gone");
        return;
    }
    guarded(target, op->name, [&] { op->call(target, binding.arg); });
}

// Copies the object that owns part and returns the handle of the matching part in the copy, so a
// caller holding a behaviour gets a behaviour back. The limit is checked before anything is built.
RawHandle Engine::spawn(PoolKind kind, RawHandle part, const void* handleAddress, Vec3 position,
                        Quat rotation) {
    CurrentEngineScope current(*this);
    if (world_.isForeign(part))
        throw MissingReference(handleAddress, std::string("expected ") + detail::poolName(kind) +
                                                  " of this engine; the handle is another engine's");
    void* p = world_.resolve(kind, part);
    GameObject* owner = world_.ownerOf(kind, part);
    if (!owner) detail::throwMissingReference(handleAddress, kind);
    if (spawnedObjects() >= kMaxSpawnedObjects) {
        const std::string spawner = running_ ? running_->classInfo().name : std::string("the game");
        // insert reports true only for the first refusal of this object name to this spawner, and
        // replaceScene empties the set. The zero character keeps the names apart: without it, "ab"
        // with "c" and "a" with "bc" would be one entry.
        const bool told = refusedSpawns_.insert(owner->name() + '\0' + spawner).second;
        throw SpawnRefused(
            fmt::format("cannot spawn a copy of \"{}\"{}: the scene already holds {} spawned "
                        "objects, the most it may (further refusals of it to {} are not logged)",
                        owner->name(), running_ ? " for \"" + running_->object().name() + "\"" : "",
                        kMaxSpawnedObjects, spawner),
            told);
    }
    Handle<GameObject> copy = SceneBuilder(*this).spawn(*owner, position, rotation);
    GameObject* c = world_.object(copy);
    if (!c) throw GameError("cannot spawn a copy of \"" + owner->name() + "\": it has no definition");
    if (kind == PoolKind::Object) return copy.raw();
    if (kind == PoolKind::Behaviour) {
        const ClassInfo& cls = static_cast<Behaviour*>(p)->classInfo();
        // Looks for the first behaviour in the copy whose class record is the very same object as
        // the original's.
        for (const auto& bh : c->behaviours()) {
            auto* b = world_.behaviour(bh.raw());
            if (b && &b->classInfo() == &cls) return bh.raw();
        }
        return {};
    }
    return World::componentOf(*c, kind);
}

// A net count rather than a tally of spawns: with 100 objects built, 10 destroyed and 15 spawned,
// it gives 5. When fewer exist than were built it gives 0, as the unsigned subtraction would wrap
// around.
std::size_t Engine::spawnedObjects() const {
    const std::size_t now = world_.objectCount();
    return now > builtObjects_ ? now - builtObjects_ : 0;
}

void Engine::destroyLater(PoolKind kind, RawHandle thing, float delaySeconds) {
    if (world_.isForeign(thing)) {
        logLine(LogLevel::Error,
                "Objects.destroy refused: the handle is another engine's; nothing is destroyed");
        return;
    }
    // The due time is on the game clock, so a delayed destroy draws no nearer while the time scale
    // is 0. A delay of 0, a negative one or NaN goes straight to the world, whose destroys are
    // flushed at the end of the frame.
    if (delaySeconds > 0)
        scheduler_.addDelayedDestroy(kind, thing, gameTime_ + delaySeconds);
    else
        world_.requestDestroy(kind, thing);
}

// Returns the clip already in the world under this name, or loads it and adds it. An empty name, a
// missing file or a broken one gives a none handle, which playUiSound ignores.
Handle<AudioClip> Engine::loadClip(const std::string& name) {
    if (Handle<AudioClip> h = world_.findClip(name); !h.isNone()) return h;
    if (name.empty() || missingClips_.count(name)) return {};
    // Each missing or broken clip is told once a run, however often it is asked for.
    missingClips_.insert(name);
    const std::string sounds = (std::filesystem::path(options_.assetsDir) / "sounds").string();
    const std::string file = findClipFile(sounds, name);
    if (file.empty()) {
        logLine(LogLevel::Warn, "no sound \"" + name + "\" in " + sounds + " (expected " +
                                    clipFileNames(name) + "); it plays nothing");
        return {};
    }
    ClipData data;
    float length = 0;
    std::string error;
    bool read;
    if (audio_->playsSamples()) {
        read = decodeClipFile(file, data, error);
        length = data.length();
    } else {
        // A device that plays nothing needs no samples: the headers give the clip's length.
        ClipInfo info;
        read = probeClipFile(file, info, error);
        // Only the format is filled in here; the clip is created without samples, and its length
        // comes from the headers.
        data.channels = info.channels;
        data.sampleRate = info.sampleRate;
        length = info.length();
    }
    if (!read) {
        logLine(LogLevel::Error, "sound \"" + name + "\": " + error + "; it plays nothing");
        return {};
    }
    // The name was entered as missing in advance, so the failing returns above leave it there, and
    // only a clip that loaded is taken off.
    missingClips_.erase(name);
    std::uint32_t id = audio_->createClip(data);
    return world_.addClip(name, length, id);
}

void Engine::playUiSound(Handle<AudioClip> clip) {
    const AudioClip* c = clip.get();
    if (!c) return;
    // One voice is made at the first sound and shared by all later ones; 0 means it has not been
    // made yet.
    if (!uiVoice_) uiVoice_ = audio_->createVoice();
    audio_->playOneShot(uiVoice_, World::clipData(*c), 1);
}

void Engine::setAudioPaused(bool paused) { audio_->setPaused(paused); }
bool Engine::audioPaused() const { return audio_->paused(); }

}  // namespace barrage
