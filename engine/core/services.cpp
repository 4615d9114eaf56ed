// The platform's services, acting on the running engine.
#include <stdexcept>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/log/log_system.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/prefs_store.h"
#include "platform/platform.h"

namespace barrage {

namespace {
// Services named by no handle (time, scenes, prefs, log, input) act on the current engine.
Engine& engine() {
    // Throws rather than returning null, so the services below use the result without a check.
    Engine* e = Engine::current();
    if (!e) throw std::logic_error("no engine is running");
    return *e;
}

// An object, component or behaviour acts on its own engine, whichever engine is current.
Engine& engineOf(Handle<GameObject> object) {
    Engine* e = engineOfSerial(object.raw().world);
    if (!e) throw std::logic_error("a scene object outlived its engine");
    return *e;
}
}  // namespace

namespace detail {
// Answers null for a handle whose engine is gone, where engineOf throws: this is noexcept, so an
// exception leaving it would end the program.
void* resolve(PoolKind kind, RawHandle handle) noexcept {
    Engine* e = engineOfSerial(handle.world);
    return e ? e->world().resolve(kind, handle) : nullptr;
}

void throwMissingReference(const void* handleAddress, PoolKind kind) {
    throw MissingReference(handleAddress, std::string("expected ") + poolName(kind));
}

RawHandle spawnFrom(PoolKind kind, RawHandle templatePart, const void* handleAddress, Vec3 position,
                    Quat rotation) {
    // Works on the current engine, whichever world the handle comes from; so does destroyLater.
    return engine().spawn(kind, templatePart, handleAddress, position, rotation);
}

void destroyLater(PoolKind kind, RawHandle handle, float delaySeconds) {
    engine().destroyLater(kind, handle, delaySeconds);
}
}  // namespace detail

float Time::scale() { return engine().timeScale(); }
void Time::setScale(float scale) { engine().setTimeScale(scale); }
float Time::deltaTime() { return engine().deltaTime(); }
float Time::unscaledDeltaTime() { return engine().unscaledDeltaTime(); }
double Time::time() { return engine().gameTime(); }
std::uint64_t Time::frameCount() { return engine().frame(); }

void Scenes::load(int buildIndex) { engine().requestLoad(buildIndex); }
int Scenes::activeBuildIndex() { return engine().activeBuildIndex(); }
int Scenes::count() { return engine().sceneCount(); }

std::int32_t Prefs::getInt(const std::string& key) { return engine().saves().getInt(key); }
// A store that cannot be written (locked by another copy, disk full) costs the save, not the hook:
// the value holds for the rest of the run, the engine tries again and the player is told.
void Prefs::setInt(const std::string& key, std::int32_t value) {
    Engine& e = engine();
    // A failed write comes back as a line of text, and an empty result logs nothing. The three
    // writers below work the same way.
    if (auto line = e.saves().setInt(key, value)) e.logLine(LogLevel::Error, *line);
}
void Prefs::raiseInt(const std::string& key, std::int32_t value) {
    Engine& e = engine();
    if (auto line = e.saves().raiseInt(key, value)) e.logLine(LogLevel::Error, *line);
}
void Prefs::write(const std::vector<PrefsChange>& changes) {
    Engine& e = engine();
    if (auto line = e.saves().writeAll(changes)) e.logLine(LogLevel::Error, *line);
}
void Prefs::deleteAll() {
    Engine& e = engine();
    if (auto line = e.saves().deleteAll()) e.logLine(LogLevel::Error, *line);
}

void Log::info(std::string_view line) { engine().logLine(LogLevel::Info, line); }
void Log::warn(std::string_view line) { engine().logLine(LogLevel::Warn, line); }
void Log::error(std::string_view line) { engine().logLine(LogLevel::Error, line); }

void Application::quit() { engine().requestQuit(); }

bool Input::getKey(Key key) { return engine().input().key(key); }
bool Input::getKeyDown(Key key) { return engine().input().keyDown(key); }
bool Input::getKeyUp(Key key) { return engine().input().keyUp(key); }
float Input::getAxis(std::string_view name) {
    // Named axes and buttons are noted as steering before they are read; the plain key reads above
    // are not.
    engine().noteSteeringRead();
    return engine().input().axis(name);
}
float Input::getAxisRaw(std::string_view name) {
    engine().noteSteeringRead();
    return engine().input().axisRaw(name);
}
bool Input::getButton(std::string_view name) {
    engine().noteSteeringRead();
    return engine().input().button(name);
}
bool Input::getButtonDown(std::string_view name) {
    engine().noteSteeringRead();
    return engine().input().buttonDown(name);
}

bool Audio::paused() { return engine().audioPaused(); }
void Audio::setPaused(bool paused) { engine().setAudioPaused(paused); }
Handle<AudioClip> Resources::loadClip(const std::string& name) { return engine().loadClip(name); }

Handle<GameObject> Objects::find(std::string_view name) { return engine().world().find(name); }

// Behaviour

// A routine's failed step is logged as the routine's own ("fire.Cannon: where is none"), never
// as a failure of the hook that started it: that hook goes on with its next step.
void Behaviour::startRoutine(Routine routine) {
    Engine& e = engineOf(object_);
    // Null for the declaration means the scheduler cannot make the routine again, so it ends at
    // its first failed step. The first step runs before this returns.
    e.scheduler().start(e, *this, std::move(routine), nullptr);
}

void Behaviour::startRoutine(std::string_view name) {
    Engine& e = engineOf(object_);
    // An unknown name starts nothing. The entry goes along with the routine made from it, so the
    // scheduler can make a fresh one after a failed step.
    if (const RoutineInfo* r = class_->routine(name)) e.scheduler().start(e, *this, r->make(*this), r);
}

void Behaviour::invoke(std::string_view operation, float delaySeconds) {
    Engine& e = engineOf(object_);
    // The name is copied because the caller's view may be gone by the time the call is due. It is
    // looked up only then, so a wrong name goes unnoticed here. A negative or NaN delay counts as
    // 0.
    e.scheduler().addDelayedCall(e, self_, std::string(operation), delaySeconds);
}

// GameObject

bool GameObject::activeInHierarchy() const {
    // One inactive object anywhere above is enough. The template flag is read on this object
    // alone, which suffices because buildObject passes it on for each object of a template's tree.
    for (const GameObject* o = this; o; o = o->parent_.get())
        if (!o->active_) return false;
    return !isTemplate_;
}

void GameObject::setActive(bool active) {
    // Taken before the write, so the two states can be compared. Switching on a child under an
    // inactive parent changes active_ but not this result, so nothing is marked and no sound
    // starts.
    bool was = activeInHierarchy();
    active_ = active;
    if (was != activeInHierarchy()) engineOf(self_).world().markActiveChanged(*this);
    if (!was && activeInHierarchy())
        if (AudioSource* s = getComponent<AudioSource>().get(); s && s->playOnAwake()) s->play();
}

Vec3 GameObject::position() const {
    const GameObject* p = parent_.get();
    if (!p) return localPosition_;
    // The parent's scale is applied first, then its rotation, then its position. Under an unturned
    // root at x = 10 with scale 2, local x = 3 lies at 10 + 3 * 2 = 16.
    Vec3 s = p->localScale_;
    Vec3 scaled{localPosition_.x * s.x, localPosition_.y * s.y, localPosition_.z * s.z};
    return p->position() + p->rotation().rotate(scaled);
}

Quat GameObject::rotation() const {
    const GameObject* p = parent_.get();
    return p ? p->rotation().usable() * localRotation_.usable() : localRotation_;
}

void GameObject::setPosition(Vec3 position) {
    if (const GameObject* p = parent_.get()) {
        // Undoes position() in reverse order: with that same parent, 16 gives 16 - 10 = 6, then 6
        // / 2 = 3. An axis with scale 0 cannot be divided back and gets 0.
        Vec3 local = p->rotation().usable().conjugate().rotate(position - p->position());
        Vec3 s = p->localScale_;
        localPosition_ = {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0,
                          s.z != 0 ? local.z / s.z : 0};
    } else {
        localPosition_ = position;
    }
    engineOf(self_).world().markMoved(*this);
}

void GameObject::setRotation(Quat rotation) {
    const GameObject* p = parent_.get();
    // For a unit quaternion the conjugate is the inverse, so rotation() multiplies back to the
    // value asked for.
    localRotation_ = p ? p->rotation().usable().conjugate() * rotation : rotation;
    engineOf(self_).world().markMoved(*this);
}

void GameObject::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    if (dir.length() == 0) return;  // looking at its own position: keep the rotation
    setRotation(Quat::lookRotation(dir, worldUp));
}

// Components

// A template's body has no physics body yet: it reads still and takes nothing.
Vec3 RigidBody::velocity() const {
    Engine& e = engineOf(gameObject());
    // An id of 0 means there is no physics body, as for an object without a collider, which
    // addPhysics skips. Reads then give zero and writes are dropped, not kept for later.
    std::uint32_t id = e.world().bodyId(*this);
    return e.physics() && id ? e.physics()->velocity(id) : Vec3{};
}

void RigidBody::setVelocity(Vec3 v) {
    Engine& e = engineOf(gameObject());
    if (std::uint32_t id = e.world().bodyId(*this); e.physics() && id) e.physics()->setVelocity(id, v);
}

Vec3 RigidBody::angularVelocity() const {
    Engine& e = engineOf(gameObject());
    std::uint32_t id = e.world().bodyId(*this);
    return e.physics() && id ? e.physics()->angularVelocity(id) : Vec3{};
}

void RigidBody::addForce(Vec3 force) {
    Engine& e = engineOf(gameObject());
    if (std::uint32_t id = e.world().bodyId(*this); e.physics() && id) e.physics()->addForce(id, force);
}

void AudioSource::setVolume(float volume) {
    volume_ = volume;
    // Without a voice only the field changes; ensureVoice passes it on when the voice is made.
    if (voiceId_) engineOf(gameObject()).audio().setVoiceVolume(voiceId_, volume);
}

namespace {
std::uint32_t ensureVoice(std::uint32_t& voice, const AudioSource& s) {
    AudioDevice& a = engineOf(s.gameObject()).audio();
    // The voice is made at the first play and its id written into the source through the
    // reference, so later plays use the same one. The volume is needed only here, as setVolume
    // updates an existing voice itself.
    if (!voice) {
        voice = a.createVoice();
        a.setVoiceVolume(voice, s.volume());
    }
    if (const GameObject* o = s.gameObject().get()) a.setVoicePosition(voice, o->position());
    return voice;
}
}  // namespace

void AudioSource::play() {
    const AudioClip* c = clip_.get();
    // A source without a clip stays silent and its play is not counted; playOneShot logs a warning
    // in that case.
    if (!c) return;
    ++plays_;
    engineOf(gameObject()).audio().play(ensureVoice(voiceId_, *this), World::clipData(*c), loop_);
}

void AudioSource::stop() {
    if (voiceId_) engineOf(gameObject()).audio().stop(voiceId_);
}

bool AudioSource::isPlaying() const { return voiceId_ && engineOf(gameObject()).audio().isPlaying(voiceId_); }

// The clip comes by reference because its address is used to find the field's name: a copy would
// have an address of its own and lose that link.
void AudioSource::playOneShot(const Handle<AudioClip>& clip, float volumeScale) {
    const AudioClip* c = clip.get();
    if (!c) {
        Engine& e = engine();  // the hook that asked names the field
        std::string field = e.fieldName(e.runningBehaviour(), &clip);
        e.logLine(LogLevel::Warn, "one-shot play of " +
                                      (field.empty() ? "no clip" : field + ", which is none,") + " on \"" +
                                      gameObject()->name() + "\" plays nothing");
        return;
    }
    ++plays_;
    // Shares the source's voice with play(), but takes a volume scale and leaves loop_ out.
    engineOf(gameObject())
        .audio()
        .playOneShot(ensureVoice(voiceId_, *this), World::clipData(*c), volumeScale);
}

}  // namespace barrage
