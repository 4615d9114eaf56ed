#pragma once
// The objects of the running scene and every component attached to them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/pool.h"
#include "engine/scene/component_kinds.h"
#include "engine/ui/ui_host.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/components.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace barrage {

class PhysicsWorld;
class AudioDevice;
struct ObjectDef;
class SceneIds;

class World {
public:
    // Builds objects from definitions (scene_builder.h). Nested, so the world and its builder are
    // the one engine access point to the platform types' engine-side state.
    class SceneBuilder;

    // `serial` goes into every handle the world makes (see live_engines.h).
    explicit World(std::uint32_t serial);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The physics and audio the objects' components live in (both may be swapped per scene).
    void attach(PhysicsWorld* physics, AudioDevice* audio) {
        physics_ = physics;
        if (audio != audio_) looseVoice_ = 0;
        audio_ = audio;
    }
    PhysicsWorld* physics() const { return physics_; }
    AudioDevice* audio() const { return audio_; }

    std::uint32_t serial() const { return serial_; }
    // A handle another engine's world made: this world resolves it to nothing.
    bool isForeign(RawHandle h) const { return !h.isNull() && h.world != serial_; }

    void* resolve(PoolKind kind, RawHandle h) const;
    // The object a thing of any pool belongs to (an object is its own); null for clips and none.
    GameObject* ownerOf(PoolKind kind, RawHandle h) const;
    Behaviour* behaviour(RawHandle h) const { return behaviours_.get(h); }
    // The object's component of type C, or null.
    template <class C>
    C* part(const GameObject& o) const {
        return static_cast<C*>(resolve(PoolOf<C>::kind, componentOf(o, PoolOf<C>::kind)));
    }
    // Every live component of type C, in no particular order: for walks that want a few kinds
    // among many objects.
    template <class C, class F>
    void forEachComponent(F&& f) const {
        pool<C>().forEach(f);
    }
    // The object's UI element, whichever kind it is: one lookup, so a new kind of element needs
    // no change here.
    UiPart uiPart(const GameObject& o) const {
        const PoolKind kind = stateOf(o).uiKind;
        if (kind == PoolKind::Count) return {};
        UiElement* e = uiElement(kind, componentOf(o, kind));
        return e ? UiPart{kind, e} : UiPart{};
    }
    // Every object that holds a UI element, in no particular order.
    void forEachUiObject(const std::function<void(const GameObject&)>& f) const;
    // Changes whenever the set of shown UI elements may have: an element is added or removed, an
    // object is shown or hidden, the scene is cleared. What an element shows has its own count.
    std::uint64_t uiRevision() const { return uiRevision_; }
    // The object's scale times its parents' scales.
    Vec3 worldScale(const GameObject& o) const;

    // Objects.
    Handle<GameObject> createObject(std::string name, Handle<GameObject> parent, bool isTemplate);
    GameObject* object(Handle<GameObject> h) const { return objects_.get(h.raw()); }
    const std::vector<Handle<GameObject>>& roots() const { return roots_; }
    Handle<GameObject> find(std::string_view name) const;
    Handle<GameObject> findPath(std::string_view path) const;
    std::string path(const GameObject& object) const;
    std::size_t objectCount() const { return objects_.size(); }

    // Components: one of each kind per object.
    template <class C>
    C& addComponent(GameObject& owner) {
        auto item = std::make_unique<C>();
        item->owner_ = owner.handle();
        C* raw = item.get();
        RawHandle h = pool<C>().add(std::move(item));
        owner.components_[static_cast<std::size_t>(PoolOf<C>::kind)] = h;
        if constexpr (std::is_base_of_v<UiElement, C>) {
            stateOf(owner).uiKind = PoolOf<C>::kind;
            ++uiRevision_;
        }
        return *raw;
    }
    Behaviour& addBehaviour(GameObject& owner, std::unique_ptr<Behaviour> behaviour, const ClassInfo& info);
    // Behaviours in creation order; entries may be dead (check with get()).
    const std::vector<Handle<Behaviour>>& behaviourOrder() const { return behaviourOrder_; }
    // Behaviours not started yet, in creation order (entries may be dead); the start pass keeps
    // the list.
    std::vector<Handle<Behaviour>>& unstarted() { return unstarted_; }
    static bool started(const Behaviour& b) { return b.started_; }
    static void markStarted(Behaviour& b) { b.started_ = true; }

    // Clips are resources: they outlive scenes.
    Handle<AudioClip> addClip(std::string name, float length, std::uint32_t dataId);
    Handle<AudioClip> findClip(std::string_view name) const;
    static std::uint32_t clipData(const AudioClip& c) { return c.dataId_; }
    static std::uint32_t voiceOf(const AudioSource& s) { return s.voiceId_; }  // 0 until it first plays

    // Removal happens at end of frame, in request order, children with parents.
    void requestDestroy(PoolKind kind, RawHandle h);
    void flushDestroys();
    // Everything but clips, at once (scene replacement).
    void clearScene();
    // Behaviours removed by the last flush or clear, for the scheduler to drop their routines.
    std::vector<RawHandle> takeRemovedBehaviours();

    // The game moved these since physics last saw them.
    void markMoved(GameObject& object);
    // Hands the list over in `out` (emptied first) and keeps out's room for the next frame's.
    void takeMoved(std::vector<Handle<GameObject>>& out);
    // The object's active flag changed: physics takes its colliders and its children's out or back in.
    void markActiveChanged(GameObject& object);
    void takeActiveChanged(std::vector<Handle<GameObject>>& out);
    // Physics moved this object: no feedback to physics.
    void setFromPhysics(GameObject& o, Vec3 worldPosition, Quat worldRotation) const;
    // Starts loading what setFromPhysics reads and writes, some calls ahead of it.
    static void prefetchPose(const GameObject& o) {
        __builtin_prefetch(&o.parent_, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(&o.localRotation_ + 1) - 1, 1);
    }
    // Which physics events someone on the object hears (kHearsContacts, kHearsTriggers): its
    // behaviours' hooks, and trigger entries for a source that plays on them.
    std::uint8_t physicsHooks(const GameObject& o) const;

    // Debug builds: every pool's slots and counts agree; every child knows its parent.
    void checkInvariants() const;

    // Internal access for the builder, physics sync, drawing and the dump.
    static RawHandle componentOf(const GameObject& o, PoolKind kind) {
        return o.components_[static_cast<std::size_t>(kind)];
    }
    static void setTransform(GameObject& o, Vec3 p, Quat r, Vec3 s) {
        o.localPosition_ = p;
        o.localRotation_ = r;
        o.localScale_ = s;
    }
    // The object's body in physics: its rigid body's, else its static collider's, else 0.
    std::uint32_t physicsId(const GameObject& o) const {
        const ObjectState& s = stateOf(o);
        return s.bodyId ? s.bodyId : s.staticId;
    }
    // The physics body behind a rigid body; 0 while its object is a template.
    std::uint32_t bodyId(const RigidBody& b) const {
        const GameObject* o = object(b.gameObject());
        return o ? stateOf(*o).bodyId : 0;
    }
    void setBodyId(const GameObject& o, std::uint32_t id) { stateOf(o).bodyId = id; }
    void setStaticId(const GameObject& o, std::uint32_t id) { stateOf(o).staticId = id; }
    static const void* definition(const GameObject& o) { return o.definition_; }

private:
    // Engine-only state of an object, kept here rather than in platform/: by object slot.
    struct ObjectState {
        std::uint32_t bodyId = 0;           // its rigid body in physics
        std::uint32_t staticId = 0;         // its static collider in physics, when it has no body
        bool moved = false;                 // moved by the game since physics last saw it
        PoolKind uiKind = PoolKind::Count;  // the kind of its UI element, if it has one
    };
    UiElement* uiElement(PoolKind kind, RawHandle h) const;
    ObjectState& stateOf(const GameObject& o) { return objectStates_[o.handle().raw().index]; }
    const ObjectState& stateOf(const GameObject& o) const { return objectStates_[o.handle().raw().index]; }

    template <class C>
    Pool<C>& pool() {
        return std::get<Pool<C>>(pools_);
    }
    template <class C>
    const Pool<C>& pool() const {
        return std::get<Pool<C>>(pools_);
    }
    void destroyObjectNow(GameObject& o);
    void playDestroySounds(const GameObject& o);
    void destroyComponentNow(PoolKind kind, RawHandle h);
    // What a component holds outside the world, let go of as it is removed.
    void release(GameObject*, Component&) {}
    void release(GameObject* owner, RigidBody& body);
    void release(GameObject* owner, Collider& collider);
    void release(GameObject* owner, AudioSource& source);

    std::uint32_t serial_;
    Pool<GameObject> objects_;
    std::vector<ObjectState> objectStates_;
    Pool<Behaviour> behaviours_;
#define BARRAGE_POOL(Kind, Type, ...) Pool<Type>,
    std::tuple<BARRAGE_COMPONENT_KINDS(BARRAGE_POOL) Pool<AudioClip>>
        pools_;  // every component's, and the clips
#undef BARRAGE_POOL
    std::vector<Handle<AudioClip>> clipList_;
    std::vector<Handle<GameObject>> roots_;
    std::vector<Handle<Behaviour>> behaviourOrder_;
    std::vector<Handle<Behaviour>> unstarted_;
    std::vector<std::pair<PoolKind, RawHandle>> pendingDestroys_;
    std::vector<Handle<GameObject>> moved_;
    std::vector<Handle<GameObject>> activeChanged_;
    std::vector<RawHandle> removedBehaviours_;
    PhysicsWorld* physics_ = nullptr;
    AudioDevice* audio_ = nullptr;
    std::uint32_t looseVoice_ = 0;  // sounds of removed objects; lives as long as the device
    std::uint64_t nextId_ = 1;
    std::uint64_t uiRevision_ = 0;
    // Where "@id" and "$template" references of the running scene lead.
    std::unique_ptr<SceneIds> ids_;
    std::unordered_map<const ObjectDef*, Handle<GameObject>> sceneObjects_, templateRoots_;
};

}  // namespace barrage
