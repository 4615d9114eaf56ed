/*
 * Keeps a scene's objects, components and behaviours in pools and links them by handles, which are
 * looked up at each use so that one whose target is gone gives null. Removal has two steps:
 * requestDestroy queues a handle, and flushDestroys later plays destroy sounds, lets go of physics
 * bodies and audio voices, and empties the slots. Moves and active changes gather in lists that
 * the take methods hand over. State the engine keeps per object lies in objectStates_, indexed by
 * the object's slot, so it has to be reset whenever a slot gets a new object.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cassert>
#include <tuple>

#include "engine/audio/audio_device.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_ids.h"

namespace barrage {

World::World(std::uint32_t serial) : serial_(serial) {
    objects_.setWorld(serial);
    behaviours_.setWorld(serial);
    std::apply([serial](auto&... pools) { (pools.setWorld(serial), ...); }, pools_);
}

namespace {
// Handles are unique in their list; searching from the back makes taking the last one free.
void eraseFromBack(std::vector<Handle<GameObject>>& list, Handle<GameObject> h) {
    auto it = std::find(list.rbegin(), list.rend(), h);
    // base() points one past the element a reverse iterator stands on, so step on once first. In a
    // list of three, finding the last gives base() at 3, and after the step at 2, which is the
    // element to erase.
    if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

// Taking the scene apart calls into physics and audio, so both must still exist here or have been
// detached with attach.
World::~World() { clearScene(); }

// The result is the address of the pool's own type with the type erased. The casts to Component*
// made from it rely on Component lying at the start of each component type.
void* World::resolve(PoolKind kind, RawHandle h) const {
    switch (kind) {
        case PoolKind::Object: return objects_.get(h);
        case PoolKind::Behaviour: return behaviours_.get(h);
        case PoolKind::AudioClip: return pool<AudioClip>().get(h);
#define BARRAGE_RESOLVE(Kind, Type, ...) \
    case PoolKind::Kind: return pool<Type>().get(h);
            BARRAGE_COMPONENT_KINDS(BARRAGE_RESOLVE)
#undef BARRAGE_RESOLVE
        case PoolKind::Count: break;
    }
    return nullptr;
}

GameObject* World::ownerOf(PoolKind kind, RawHandle h) const {
    void* p = resolve(kind, h);
    // A clip is not a Component and has no owner, so it must not reach the cast at the end.
    if (!p || kind == PoolKind::AudioClip) return nullptr;
    if (kind == PoolKind::Object) return static_cast<GameObject*>(p);
    if (kind == PoolKind::Behaviour) return object(static_cast<Behaviour*>(p)->gameObject());
    return object(static_cast<Component*>(p)->gameObject());
}

Handle<GameObject> World::createObject(std::string name, Handle<GameObject> parent, bool isTemplate) {
    auto o = std::make_unique<GameObject>();
    GameObject* raw = o.get();
    raw->name_ = std::move(name);
    raw->isTemplate_ = isTemplate;
    raw->id_ = nextId_++;
    Handle<GameObject> h = detail::typedHandle<GameObject>(objects_.add(std::move(o)));
    raw->self_ = h;
    if (h.raw().index >= objectStates_.size()) objectStates_.resize(h.raw().index + 1);
    // If the slot held an object before, its body ids, moved flag and UI kind would otherwise pass
    // to the new one.
    objectStates_[h.raw().index] = {};
    // A null or dead parent makes the object a root, unless it is a template: that one then enters
    // no list, so find, findPath and the walk in clearScene do not meet it.
    if (GameObject* p = object(parent)) {
        raw->parent_ = parent;
        p->children_.push_back(h);
    } else if (!isTemplate) {
        roots_.push_back(h);
    }
    return h;
}

// info is kept by address and must outlive the behaviour. A template's behaviour is listed on its
// owner only, so passes over behaviourOrder_ and unstarted_ do not see it.
Behaviour& World::addBehaviour(GameObject& owner, std::unique_ptr<Behaviour> behaviour,
                               const ClassInfo& info) {
    Behaviour* raw = behaviour.get();
    raw->object_ = owner.handle();
    raw->class_ = &info;
    Handle<Behaviour> h = detail::typedHandle<Behaviour>(behaviours_.add(std::move(behaviour)));
    raw->self_ = h;
    owner.behaviours_.push_back(h);
    if (!owner.isTemplate_) {
        behaviourOrder_.push_back(h);
        unstarted_.push_back(h);
    }
    return *raw;
}

Handle<AudioClip> World::addClip(std::string name, float length, std::uint32_t dataId) {
    auto c = std::make_unique<AudioClip>();
    c->name_ = std::move(name);
    c->length_ = length;
    c->dataId_ = dataId;
    Handle<AudioClip> h = detail::typedHandle<AudioClip>(pool<AudioClip>().add(std::move(c)));
    clipList_.push_back(h);
    return h;
}

// Where clips share a name, the one added first is found; no match gives a null handle.
Handle<AudioClip> World::findClip(std::string_view name) const {
    for (const auto& h : clipList_)
        if (const AudioClip* c = pool<AudioClip>().get(h.raw()); c && c->name() == name) return h;
    return {};
}

namespace {
// Depth first, each object before its children, until f returns true: roots A (with child B) and C
// are seen as A, B, C. The lists are walked in place, so f must not create or destroy objects.
template <class F>
bool visit(const World& w, const std::vector<Handle<GameObject>>& list, F&& f) {
    for (const auto& h : list) {
        const GameObject* o = w.object(h);
        if (!o) continue;
        if (f(*o)) return true;
        if (visit(w, o->children(), f)) return true;
    }
    return false;
}
}  // namespace

Handle<GameObject> World::find(std::string_view name) const {
    Handle<GameObject> found;
    visit(*this, roots_, [&](const GameObject& o) {
        if (o.name() != name) return false;
        found = o.handle();
        return true;
    });
    return found;
}

Handle<GameObject> World::findPath(std::string_view path) const {
    // Names may hold '/', so match against whole paths rather than splitting.
    Handle<GameObject> found;
    // The whole path is built again for each object visited, so this costs far more than find. A
    // root named "a/b" and a child "b" of root "a" have the same path; the first in the walk wins.
    visit(*this, roots_, [&](const GameObject& o) {
        if (this->path(o) != path) return false;
        found = o.handle();
        return true;
    });
    return found;
}

// Multiplies axis by axis and takes no account of rotation: 2 under a parent of 3 under a parent
// of 0.5 gives 3.
Vec3 World::worldScale(const GameObject& o) const {
    Vec3 s = o.localScale();
    for (const GameObject* p = object(o.parent()); p; p = object(p->parent())) {
        Vec3 ps = p->localScale();
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return s;
}

std::string World::path(const GameObject& o) const {
    std::string p = o.name();
    for (const GameObject* cur = object(o.parent()); cur; cur = object(cur->parent()))
        p = cur->name() + "/" + p;
    return p;
}

// The same handle may be queued twice, or along with its parent; by the time the later entry is
// reached it resolves to nothing and is skipped.
void World::requestDestroy(PoolKind kind, RawHandle h) {
    if (!resolve(kind, h) || kind == PoolKind::AudioClip) return;
    pendingDestroys_.emplace_back(kind, h);
}

void World::flushDestroys() {
    // Destroying can request more (never in practice), so drain by index.
    for (std::size_t i = 0; i < pendingDestroys_.size(); ++i) {
        // A copy, not a reference: a request made during the destruction may grow the vector and
        // move its entries.
        auto [kind, h] = pendingDestroys_[i];
        if (kind == PoolKind::Object) {
            if (GameObject* o = objects_.get(h)) {
                // Sounds come first, since they need the source, its clip and the children, all of
                // which the next call removes.
                playDestroySounds(*o);
                destroyObjectNow(*o);
            }
        } else {
            // Looked up before the removal, because afterwards the component's handle no longer
            // leads to its owner.
            GameObject* owner = ownerOf(kind, h);
            destroyComponentNow(kind, h);
            // Its body stops reporting what no one left on the object hears.
            if (owner && physics_ && (kind == PoolKind::Behaviour || kind == PoolKind::AudioSource))
                if (std::uint32_t id = physicsId(*owner)) {
                    // Asked after the removal, so the removed part no longer counts. If another
                    // behaviour still hears contacts, reporting them stays on.
                    std::uint8_t hears = physicsHooks(*owner);
                    physics_->setReporting(id, hears & kHearsContacts, hears & kHearsTriggers);
                }
        }
    }
    pendingDestroys_.clear();
}

std::uint8_t World::physicsHooks(const GameObject& o) const {
    std::uint8_t hears = kHearsNoPhysics;
    for (const auto& h : o.behaviours())
        if (const Behaviour* b = behaviour(h.raw())) hears |= b->classInfo().physicsHooks;
    if (const AudioSource* s = part<AudioSource>(o); s && s->playOnEnter()) hears |= kHearsTriggers;
    return hears;
}

void World::playDestroySounds(const GameObject& o) {
    // An inactive object silences its whole subtree, as the walk to the children ends here too.
    if (!audio_ || !o.activeInHierarchy()) return;
    if (const AudioSource* s = part<AudioSource>(o); s && s->playOnDestroy())
        if (const AudioClip* c = s->clip().get()) {
            // The source's own voice is destroyed with it, so the sound goes to a voice the world
            // keeps. It is made at first need, and again after attach brings another device.
            if (!looseVoice_) looseVoice_ = audio_->createVoice();
            audio_->setVoiceVolume(looseVoice_, s->volume());
            audio_->setVoicePosition(looseVoice_, o.position());
            audio_->playOneShot(looseVoice_, clipData(*c), 1);
        }
    for (const auto& c : o.children())
        if (const GameObject* child = object(c)) playDestroySounds(*child);
}

namespace {
// A component of pool `Type` as a UI element, or null when the kind is none.
template <class Type>
UiElement* asUiElement(Type* c) {
    if constexpr (std::is_base_of_v<UiElement, Type>)
        return c;
    else
        return nullptr;
}
template <class Type, class Pool, class F>
void forEachIfUi(const Pool& pool, F& f) {
    if constexpr (std::is_base_of_v<UiElement, Type>) pool.forEach(f);
}
}  // namespace

// Goes through the typed pools rather than resolve: a cast from void* to UiElement* could not
// adjust the address when that base is not at the start of the type.
UiElement* World::uiElement(PoolKind kind, RawHandle h) const {
    switch (kind) {
#define BARRAGE_UI_ELEMENT(Kind, Type, ...) \
    case PoolKind::Kind: return asUiElement(pool<Type>().get(h));
        BARRAGE_COMPONENT_KINDS(BARRAGE_UI_ELEMENT)
#undef BARRAGE_UI_ELEMENT
        default: break;
    }
    return nullptr;
}

// Walks whole pools, without leaving out templates or inactive objects; an object with elements of
// two kinds is passed to f twice.
void World::forEachUiObject(const std::function<void(const GameObject&)>& f) const {
    auto owner = [&](const Component& c) {
        if (const GameObject* o = object(c.gameObject())) f(*o);
    };
#define BARRAGE_UI_POOL(Kind, Type, ...) forEachIfUi<Type>(pool<Type>(), owner);
    BARRAGE_COMPONENT_KINDS(BARRAGE_UI_POOL)
#undef BARRAGE_UI_POOL
}

void World::destroyComponentNow(PoolKind kind, RawHandle h) {
    auto* c = static_cast<Component*>(kind == PoolKind::Behaviour ? nullptr : resolve(kind, h));
    if (kind == PoolKind::Behaviour) {
        Behaviour* b = behaviours_.get(h);
        if (!b) return;
        if (GameObject* o = object(b->gameObject()))
            std::erase(o->behaviours_, detail::typedHandle<Behaviour>(h));
        // The scheduler learns of the removal from this list. The handle also stays in
        // behaviourOrder_, dead, until takeRemovedBehaviours tidies it.
        removedBehaviours_.push_back(h);
        behaviours_.remove(h);
        return;
    }
    if (!c) return;
    GameObject* o = object(c->gameObject());
    if (o) o->components_[static_cast<std::size_t>(kind)] = {};
    // uiKind keeps its value, but the slot cleared above now gives a null handle, so uiPart finds
    // no element.
    if (o && stateOf(*o).uiKind == kind) ++uiRevision_;
    switch (kind) {
#define BARRAGE_REMOVE(Kind, Type, ...)   \
    case PoolKind::Kind:                  \
        release(o, *pool<Type>().get(h)); \
        pool<Type>().remove(h);           \
        break;
        BARRAGE_COMPONENT_KINDS(BARRAGE_REMOVE)
#undef BARRAGE_REMOVE
        default: break;
    }
}

void World::release(GameObject* owner, RigidBody&) {
    if (!owner) return;
    if (physics_) physics_->remove(stateOf(*owner).bodyId);
    // With the id at 0, physicsId falls back to the static collider's.
    stateOf(*owner).bodyId = 0;
}

void World::release(GameObject* owner, Collider&) {
    if (!owner) return;
    if (physics_) physics_->remove(stateOf(*owner).staticId);
    stateOf(*owner).staticId = 0;
}

void World::release(GameObject*, AudioSource& source) {
    if (audio_ && source.voiceId_) audio_->destroyVoice(source.voiceId_);
}

void World::destroyObjectNow(GameObject& o) {
    // Children first, then the object's own parts, then the object.
    // Last first, so each one leaves from the end of its list (no shifting, no search).
    std::vector<Handle<GameObject>> children = o.children_;
    for (auto c = children.rbegin(); c != children.rend(); ++c)
        if (GameObject* child = object(*c)) destroyObjectNow(*child);
    std::vector<Handle<Behaviour>> behaviours = o.behaviours_;
    for (const auto& b : behaviours) destroyComponentNow(PoolKind::Behaviour, b.raw());
    for (std::size_t k = 0; k < o.components_.size(); ++k)
        if (!o.components_[k].isNull()) destroyComponentNow(static_cast<PoolKind>(k), o.components_[k]);
    if (GameObject* p = object(o.parent_)) {
        eraseFromBack(p->children_, o.self_);
    } else {
        eraseFromBack(roots_, o.self_);
    }
    // Must stay last: o is gone after this.
    objects_.remove(o.self_.raw());
}

// Roots are taken apart one by one so that bodies and voices are released and their behaviours
// reach removedBehaviours_, which is kept for the scheduler. Queued destroys are dropped, and no
// destroy sounds play.
void World::clearScene() {
    ++uiRevision_;
    pendingDestroys_.clear();
    std::vector<Handle<GameObject>> all = roots_;
    for (auto h = all.rbegin(); h != all.rend(); ++h)
        if (GameObject* o = object(*h)) destroyObjectNow(*o);
    objects_.clear();  // templates
    // Only after the objects are gone, since releasing a body or collider still reads this state.
    objectStates_.clear();
    behaviours_.clear();
    // Clips are resources: they outlive scenes.
#define BARRAGE_CLEAR(Kind, Type, ...) pool<Type>().clear();
    BARRAGE_COMPONENT_KINDS(BARRAGE_CLEAR)
#undef BARRAGE_CLEAR
    roots_.clear();
    behaviourOrder_.clear();
    unstarted_.clear();
    moved_.clear();
    activeChanged_.clear();
    ids_.reset();
    // Both maps are keyed by the address of a definition, so an entry left over could match
    // another definition that later lands at that address.
    sceneObjects_.clear();
    templateRoots_.clear();
}

std::vector<RawHandle> World::takeRemovedBehaviours() {
    std::vector<RawHandle> out;
    out.swap(removedBehaviours_);
    // Compacts only when more than half the entries are surplus, so the cost is spread over many
    // removals: with 100 entries, 49 behaviours trigger it and 50 do not. Creation order is kept.
    if (behaviourOrder_.size() > 64 && behaviours_.size() * 2 < behaviourOrder_.size())
        std::erase_if(behaviourOrder_,
                      [this](const Handle<Behaviour>& h) { return !behaviours_.get(h.raw()); });
    return out;
}

void World::markMoved(GameObject& o) {
    ObjectState& s = stateOf(o);
    // The flag keeps an object to one entry however often it moves; takeMoved clears it so that
    // the next move is listed again.
    if (s.moved || o.isTemplate_) return;
    s.moved = true;
    moved_.push_back(o.handle());
}

// Nothing filters repeats here: an object toggled twice is listed twice, so readers should go by
// its current state. Entries may be dead by then.
void World::markActiveChanged(GameObject& o) {
    ++uiRevision_;
    if (!o.isTemplate_) activeChanged_.push_back(o.handle());
}

void World::takeActiveChanged(std::vector<Handle<GameObject>>& out) {
    out.clear();
    out.swap(activeChanged_);
}

void World::takeMoved(std::vector<Handle<GameObject>>& out) {
    out.clear();
    out.swap(moved_);
    for (const auto& h : out)
        if (GameObject* o = object(h)) stateOf(*o).moved = false;
}

// Undoes the parent's position, then its rotation, then its own local scale. With an unrotated
// parent at x 10 and scale 2, a body at x 14 gets local x 2. An axis with scale 0 cannot be
// inverted and gets 0.
void World::setFromPhysics(GameObject& o, Vec3 p, Quat r) const {
    // Bodies sit on root objects in practice; a child body keeps its world pose by inverting the parent.
    if (GameObject* parent = object(o.parent_)) {
        // conjugate() equals the inverse only for a unit quaternion.
        Quat pr = parent->rotation().usable();
        Vec3 pp = parent->position();
        Vec3 s = parent->localScale();
        Vec3 local = pr.conjugate().rotate(p - pp);
        o.localPosition_ = {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0,
                            s.z != 0 ? local.z / s.z : 0};
        o.localRotation_ = pr.conjugate() * r;
    } else {
        o.localPosition_ = p;
        o.localRotation_ = r;
    }
}

void World::checkInvariants() const {
#ifndef NDEBUG
    objects_.checkInvariants();
    behaviours_.checkInvariants();
    std::apply([](const auto&... p) { (p.checkInvariants(), ...); }, pools_);
    for (const auto& h : roots_) {
        const GameObject* o = object(h);
        assert(o && !object(o->parent_) && "a root is live and has no parent");
    }
    // createObject grows the state list to cover each slot it hands out, so live objects cannot
    // outnumber the states.
    assert(objects_.size() <= objectStates_.size());
#endif
}

}  // namespace barrage
