#include "engine/physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/body_arena.h"
#include "engine/physics/collision_config.h"
#include "engine/physics/contact_pairs.h"
#include "engine/physics/scenery_broadphase.h"
#include "engine/physics/shape_cache.h"
#include "engine/physics/step_warmup.h"

namespace barrage {

namespace {

// Broadphase groups. Bodies that cannot move relative to each other under the solver (static and
// kinematic) only pair with one another when a trigger is involved: a kinematic mover entering a
// static trigger is news, a kinematic platform brushing a static wall is not.
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kAllGroups = btBroadphaseProxy::AllFilter;

// Editors spin bodies down a little by default; the scene data has no setting for it.
constexpr float kAngularDrag = 0.05f;
// Continuous collision starts when a step moves a body by more than this share of its size.
constexpr float kCcdThresholdShare = 0.5f;
constexpr float kCcdSweptRadiusShare = 0.5f;

// Loads of this many bodies and more push the step out of the caches (see step_warmup.h).
constexpr std::size_t kWarmStepFromBodies = 2000;

enum class Motion : std::uint8_t { Static, Kinematic, Dynamic };

// Who hears a body, kept in the body itself (its third user index) so the manifold scan reads
// nothing else.
constexpr int kReportsContacts = 1;
constexpr int kReportsTriggers = 2;
constexpr int kIsTrigger = 4;

int reportBits(bool contacts, bool triggers) {
    return (contacts ? kReportsContacts : 0) | (triggers ? kReportsTriggers : 0);
}
// Of a pair, from both bodies' bits or-ed together.
bool pairHeard(int bits) { return bits & (bits & kIsTrigger ? kReportsTriggers : kReportsContacts); }

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

btQuaternion toBt(Quat q) {
    q = q.usable();
    btQuaternion r(q.x, q.y, q.z, q.w);
    // A non-unit rotation would scale the body; a broken one is taken as none.
    btScalar len2 = r.length2();
    if (!std::isfinite(len2) || len2 <= 0) return btQuaternion::getIdentity();
    return r / std::sqrt(len2);
}

// 1 on each axis that may move, 0 on a locked one: Bullet's linear and angular factors.
btVector3 freeAxes(const std::array<bool, 3>& locked) {
    return {locked[0] ? 0.0f : 1.0f, locked[1] ? 0.0f : 1.0f, locked[2] ? 0.0f : 1.0f};
}

bool isFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

btTransform toBt(Vec3 position, Quat rotation) {
    return btTransform(toBt(rotation), toBt(isFinite(position) ? position : Vec3{}));
}

// Materials combine by their mean, as in the usual game editors (Bullet's own rule multiplies,
// which makes a bouncy ball dead on a ground of restitution 0).
btScalar meanFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) / 2;
}
btScalar meanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) / 2;
}

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Scene data gives drag as editors do, a rate per second (speed falls by e^-drag each second, any
// value >= 0); Bullet wants the share of speed lost per second, and at 1 it loses all of it.
float bulletDamping(float drag) {
    if (std::isnan(drag) || drag <= 0) return 0;
    return std::isinf(drag) ? 1.0f : 1.0f - std::exp(-drag);
}

// Wakes dynamic bodies whose bounds overlap a box, for a static collider teleported into or out of
// their way: a sleeping body would otherwise ignore it.
struct WakeInBox : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!object->isStaticOrKinematicObject()) object->activate(true);
        return true;
    }
};

// The usual group and mask test, and no pairs inside one assembly: a tank's parts neither push the
// tank nor report each other.
struct SkipOwnAssembly : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        int x = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex2();
        int y = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex2();
        return x == 0 || x != y;
    }
};

// One bit per id, read a word at a time: a scene of scenery and a few movers scans a few words a
// step, not a byte per collider.
class IdBits {
public:
    void resize(std::size_t ids) { words_.resize((ids + 63) / 64); }
    void set(std::uint32_t id, bool on) {
        std::uint64_t& word = words_[id / 64];
        const std::uint64_t bit = std::uint64_t(1) << (id % 64);
        word = on ? word | bit : word & ~bit;
    }
    // In ascending id order.
    template <class F>
    void forEach(F&& f) const {
        for (std::size_t i = 0; i < words_.size(); ++i)
            for (std::uint64_t w = words_[i]; w; w &= w - 1)
                f(static_cast<std::uint32_t>(i * 64 + static_cast<std::size_t>(std::countr_zero(w))));
    }

private:
    std::vector<std::uint64_t> words_;
};

}  // namespace

struct PhysicsWorld::Impl {
    struct Slot {
        BodyArena::Ptr body;  // null while the id is free
        std::uint64_t key = 0;
        Motion motion = Motion::Static;
        bool trigger = false;
        bool enabled = true;
        int group = 0, mask = 0;
        ShapeCache::Ref shape;
        // A fast trigger is swept from where each step began, so it cannot skip a thin collider.
        bool sweeps = false;
        float sweepDistance = 0;  // moves shorter than this are left to the overlap test
        btTransform stepStart;
    };

    // Declared before the world so they outlive it: Bullet's teardown still reads the bodies.
    ShapeCache shapes;
    // Movers apart from scenery: a step walks the movers, and a level lays the two out mixed.
    BodyArena movers, scenery;
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is never used: id 0 means "none"
    std::vector<std::uint32_t> freeIds;
    std::vector<std::uint32_t> sweepers;
    // By id: set for a dynamic body in the world, the only kind physics moves.
    IdBits moving;
    // Bodies that report something: with none, a step looks at no pair at all.
    std::size_t reporters = 0;
    std::size_t count = 0;
    bool holding = false;
    std::vector<std::uint32_t> heldStatics;
    SkipOwnAssembly assemblyFilter;
    bool assemblyFilterOn = false;

    btDefaultCollisionConfiguration& config = sharedCollisionConfiguration();
    btCollisionDispatcher dispatcher{&config};
    SceneryBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::uint8_t> removedSinceStep = std::vector<std::uint8_t>(1);
    bool anyRemoved = false;
    ContactPairs pairs;
    std::vector<PhysicsEvent> events;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> moved;

    btRigidBody* find(std::uint32_t id) const { return id < slots.size() ? slots[id].body.get() : nullptr; }
    btRigidBody* findDynamic(std::uint32_t id) const {
        btRigidBody* b = find(id);
        return b && slots[id].motion == Motion::Dynamic ? b : nullptr;
    }

    void wakeAround(btRigidBody& body) {
        btVector3 lo, hi;
        body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
        WakeInBox wake;
        broadphase.aabbTest(lo, hi, wake);
    }

    void enterWorld(Slot& slot);
    void leaveWorld(Slot& slot);
    FixedProxyDesc fixedProxyDesc(Slot& slot);
    void enteredBroadphase(Slot& slot, btBroadphaseProxy* proxy);
    void sweepTriggers();
    void collectEvents();
    void collectMoved();
};

PhysicsWorld::PhysicsWorld(Vec3 gravity) : impl_(std::make_unique<Impl>()) {
    gCalculateCombinedFrictionCallback = &meanFriction;
    gCalculateCombinedRestitutionCallback = &meanRestitution;
    impl_->world.setGravity(toBt(isFinite(gravity) ? gravity : Vec3{}));
    // Only moving bodies need their bounds refreshed each step; teleports refresh their own.
    impl_->world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Bullet tears a world down one proxy at a time, each walking every pair: dropping all pairs
    // first in one pass keeps the end of a crowded scene from taking a noticeable time.
    struct DropAll : btOverlapCallback {
        bool processOverlap(btBroadphasePair&) override { return true; }
    } dropAll;
    Impl& m = *impl_;
    m.broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&dropAll, &m.dispatcher);
    // Scenery is the broadphase's alone: Bullet's world would leave its proxies behind.
    for (Impl::Slot& slot : m.slots)
        if (slot.body && slot.enabled && slot.motion == Motion::Static) m.leaveWorld(slot);
}

std::uint32_t PhysicsWorld::add(const PhysicsBodyDesc& desc) {
    Impl& m = *impl_;
    std::uint32_t id;
    if (!m.freeIds.empty()) {
        id = m.freeIds.back();
        m.freeIds.pop_back();
    } else {
        id = static_cast<std::uint32_t>(m.slots.size());
        m.slots.emplace_back();
        m.removedSinceStep.resize(m.slots.size());
        m.moving.resize(m.slots.size());
    }
    Impl::Slot& slot = m.slots[id];
    slot.key = desc.key;
    slot.trigger = desc.trigger;
    slot.enabled = desc.enabled;
    slot.motion = desc.isStatic ? Motion::Static : desc.kinematic ? Motion::Kinematic : Motion::Dynamic;
    slot.shape = m.shapes.acquire(desc.shape);
    btCollisionShape* shape = ShapeCache::shape(slot.shape);

    const bool dynamic = slot.motion == Motion::Dynamic;
    // A moving body needs a mass; none at all is taken as the default of 1.
    float mass = dynamic ? finiteOr(desc.mass, 1) : 0;
    if (dynamic && mass <= 0) mass = 1;
    btVector3 inertia(0, 0, 0);
    if (dynamic) shape->calculateLocalInertia(mass, inertia);

    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = toBt(desc.position, desc.rotation);
    info.m_friction = std::max(0.0f, finiteOr(desc.friction, 0.5f));
    info.m_restitution = std::clamp(finiteOr(desc.restitution, 0), 0.0f, 1.0f);
    info.m_linearDamping = bulletDamping(desc.linearDamping);
    info.m_angularDamping = bulletDamping(kAngularDrag);
    slot.body = (slot.motion == Motion::Static ? m.scenery : m.movers).make(info);
    btRigidBody& body = *slot.body;
    body.setUserIndex(static_cast<int>(id));
    body.setUserIndex2(static_cast<int>(desc.assembly));
    body.setUserIndex3(reportBits(desc.reportsContacts, desc.reportsTriggers) |
                       (desc.trigger ? kIsTrigger : 0));
    if (desc.reportsContacts || desc.reportsTriggers) ++m.reporters;
    // Only pairs made after this see the filter, and only bodies of an assembly need it.
    if (desc.assembly && !m.assemblyFilterOn) {
        m.world.getPairCache()->setOverlapFilterCallback(&m.assemblyFilter);
        m.assemblyFilterOn = true;
    }

    int flags = body.getCollisionFlags();
    if (desc.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (slot.motion == Motion::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);

    int group, mask;
    switch (slot.motion) {
        case Motion::Dynamic:
            group = kDynamicGroup;
            mask = kAllGroups;
            break;
        case Motion::Kinematic:
            group = kKinematicGroup;
            mask = desc.trigger ? kAllGroups : kDynamicGroup | kTriggerGroup;
            break;
        default:
            group = kStaticGroup;
            mask = desc.trigger ? kDynamicGroup | kKinematicGroup : kDynamicGroup | kTriggerGroup;
            break;
    }
    if (desc.trigger) group |= kTriggerGroup;
    slot.group = group;
    slot.mask = mask;

    if (dynamic) {
        btVector3 linear = freeAxes(desc.lockPosition);
        btVector3 angular = freeAxes(desc.lockRotation);
        body.setLinearFactor(linear);
        body.setAngularFactor(angular);
        if (isFinite(desc.velocity)) body.setLinearVelocity(toBt(desc.velocity) * linear);
        if (desc.ccd) {
            float size = ShapeCache::characteristicSize(ShapeCache::cleaned(desc.shape));
            if (desc.trigger) {
                // Bullet's own sweep ignores colliders without contact response and clamps the
                // motion; a trigger needs to pass through and report what it crossed.
                slot.sweeps = true;
                slot.sweepDistance = size * kCcdThresholdShare;
                m.sweepers.push_back(id);
            } else {
                body.setCcdMotionThreshold(size * kCcdThresholdShare);
                body.setCcdSweptSphereRadius(size * kCcdSweptRadiusShare);
            }
        }
        if (!desc.useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    }

    if (slot.enabled) {
        if (m.holding && slot.motion == Motion::Static)
            m.heldStatics.push_back(id);
        else
            m.enterWorld(slot);
    }
    ++m.count;
    return id;
}

void PhysicsWorld::holdStatics() { impl_->holding = true; }

// All at once: a level's scenery builds the broadphase's fixed tree in one pass.
void PhysicsWorld::releaseStatics() {
    Impl& m = *impl_;
    m.holding = false;
    if (m.heldStatics.empty()) return;
    std::vector<FixedProxyDesc> descs;
    descs.reserve(m.heldStatics.size());
    for (std::uint32_t id : m.heldStatics) descs.push_back(m.fixedProxyDesc(m.slots[id]));
    const std::vector<btBroadphaseProxy*> proxies = m.broadphase.createFixedProxies(descs);
    for (std::size_t i = 0; i < proxies.size(); ++i)
        m.enteredBroadphase(m.slots[m.heldStatics[i]], proxies[i]);
    m.heldStatics.clear();
}

// Only the narrow phase: the broadphase made its pairs as the bodies came in, and a pass of its own
// would move on its stages, so the level would play otherwise than one loaded without this.
void PhysicsWorld::findFirstContacts() {
    Impl& m = *impl_;
    if (!m.heldStatics.empty()) releaseStatics();
    m.dispatcher.dispatchAllCollisionPairs(m.broadphase.getOverlappingPairCache(), m.world.getDispatchInfo(),
                                           &m.dispatcher);
    const btCollisionObjectArray& movers = m.world.getCollisionObjectArray();
    for (int i = 0; i < movers.size(); ++i)
        if (const btBroadphaseProxy* p = movers[i]->getBroadphaseHandle())
            m.broadphase.readFixedTreeAround(p);
    // A small level leaves the step's code in the caches, and warming it would only lengthen the
    // start of the game.
    if (m.count >= kWarmStepFromBodies) warmPhysicsStep();
}

// Scenery enters the broadphase only, straight into its fixed tree: Bullet's world walks every
// object it holds each step (bounds, kinematic state, islands), which a collider that never moves
// does not need, and the dispatcher and queries reach it through its proxy alone.
void PhysicsWorld::Impl::enterWorld(Slot& slot) {
    btRigidBody& body = *slot.body;
    if (slot.motion == Motion::Static) {
        enteredBroadphase(slot, broadphase.createFixedProxy(fixedProxyDesc(slot)));
        return;
    }
    world.addRigidBody(&body, slot.group, slot.mask);
    // Adding a body gives it the world's gravity, so ours goes on after.
    if (slot.motion == Motion::Dynamic && (body.getFlags() & BT_DISABLE_WORLD_GRAVITY))
        body.setGravity(btVector3(0, 0, 0));
    if (slot.motion == Motion::Kinematic) body.setActivationState(DISABLE_DEACTIVATION);
    moving.set(static_cast<std::uint32_t>(body.getUserIndex()), slot.motion == Motion::Dynamic);
}

FixedProxyDesc PhysicsWorld::Impl::fixedProxyDesc(Slot& slot) {
    FixedProxyDesc d;
    btRigidBody& body = *slot.body;
    body.getCollisionShape()->getAabb(body.getWorldTransform(), d.aabbMin, d.aabbMax);
    d.userPtr = &body;
    d.group = slot.group;
    d.mask = slot.mask;
    return d;
}

void PhysicsWorld::Impl::enteredBroadphase(Slot& slot, btBroadphaseProxy* proxy) {
    slot.body->setBroadphaseHandle(proxy);
    slot.body->setActivationState(ISLAND_SLEEPING);  // as Bullet's world puts its own statics
}

void PhysicsWorld::Impl::leaveWorld(Slot& slot) {
    btRigidBody& body = *slot.body;
    if (slot.motion != Motion::Static) {
        world.removeRigidBody(&body);
        return;
    }
    btBroadphaseProxy* proxy = body.getBroadphaseHandle();
    if (!proxy) return;
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
    broadphase.destroyProxy(proxy, &dispatcher);
    body.setBroadphaseHandle(nullptr);
}

void PhysicsWorld::setEnabled(std::uint32_t id, bool enabled) {
    if (!impl_->heldStatics.empty()) releaseStatics();
    Impl& m = *impl_;
    btRigidBody* body = m.find(id);
    if (!body || m.slots[id].enabled == enabled) return;
    Impl::Slot& slot = m.slots[id];
    slot.enabled = enabled;
    if (enabled) {
        m.enterWorld(slot);
        if (slot.motion == Motion::Dynamic) body->activate(true);
        m.wakeAround(*body);
    } else {
        m.wakeAround(*body);
        m.leaveWorld(slot);
        m.moving.set(id, false);
    }
}

void PhysicsWorld::setReporting(std::uint32_t id, bool contacts, bool triggers) {
    btRigidBody* body = impl_->find(id);
    if (!body) return;
    const int was = body->getUserIndex3();
    const int now = reportBits(contacts, triggers);
    body->setUserIndex3((was & kIsTrigger) | now);
    impl_->reporters += std::size_t(now != 0) - std::size_t((was & ~kIsTrigger) != 0);
}

void PhysicsWorld::remove(std::uint32_t id) {
    if (!impl_->heldStatics.empty()) releaseStatics();
    Impl& m = *impl_;
    btRigidBody* body = m.find(id);
    if (!body) return;
    Impl::Slot& slot = m.slots[id];
    // Taking the body out of the world drops its broadphase pairs and with them its manifolds.
    if (slot.enabled) m.leaveWorld(slot);
    if (slot.sweeps) std::erase(m.sweepers, id);
    if (body->getUserIndex3() & ~kIsTrigger) --m.reporters;
    slot.sweeps = false;
    slot.enabled = true;
    slot.body.reset();
    m.shapes.release(slot.shape);
    slot.shape = {};
    m.freeIds.push_back(id);
    m.removedSinceStep[id] = 1;
    m.moving.set(id, false);
    m.anyRemoved = true;
    --m.count;
}

Vec3 PhysicsWorld::velocity(std::uint32_t id) const {
    btRigidBody* b = impl_->find(id);
    return b ? fromBt(b->getLinearVelocity()) : Vec3{};
}

void PhysicsWorld::setVelocity(std::uint32_t id, Vec3 v) {
    btRigidBody* b = impl_->findDynamic(id);
    if (!b || !isFinite(v)) return;
    // Locked axes keep no velocity of their own, whoever writes it.
    b->setLinearVelocity(toBt(v) * b->getLinearFactor());
    b->activate(true);
}

Vec3 PhysicsWorld::angularVelocity(std::uint32_t id) const {
    btRigidBody* b = impl_->find(id);
    return b ? fromBt(b->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::addForce(std::uint32_t id, Vec3 force) {
    btRigidBody* b = impl_->findDynamic(id);
    if (!b || !impl_->slots[id].enabled || !isFinite(force)) return;
    b->applyCentralForce(toBt(force));
    b->activate(true);
}

void PhysicsWorld::setTransform(std::uint32_t id, Vec3 position, Quat rotation) {
    if (!impl_->heldStatics.empty()) releaseStatics();
    Impl& m = *impl_;
    btRigidBody* b = m.find(id);
    if (!b) return;
    btTransform t = toBt(position, rotation);
    if (!m.slots[id].enabled) {
        // Out of the world: it goes in where it was put, with no sweep and nothing woken.
        b->setWorldTransform(t);
        b->setInterpolationWorldTransform(t);
        return;
    }
    switch (m.slots[id].motion) {
        case Motion::Dynamic:
            b->setWorldTransform(t);
            b->setInterpolationWorldTransform(t);
            b->activate(true);
            break;
        case Motion::Kinematic:
            // The interpolation transform keeps the last step's place: Bullet derives the mover's
            // velocity from the difference, which is what pushes bodies in its way.
            b->setWorldTransform(t);
            break;
        case Motion::Static:
            m.wakeAround(*b);
            b->setWorldTransform(t);
            b->setInterpolationWorldTransform(t);
            m.wakeAround(*b);
            break;
    }
    m.world.updateSingleAabb(b);
}

void PhysicsWorld::getTransform(std::uint32_t id, Vec3& position, Quat& rotation) const {
    btRigidBody* b = impl_->find(id);
    if (!b) {
        position = {};
        rotation = {};
        return;
    }
    const btTransform& t = b->getWorldTransform();
    position = fromBt(t.getOrigin());
    btQuaternion q = t.getRotation();
    rotation = {q.x(), q.y(), q.z(), q.w()};
}

void PhysicsWorld::step(float dt) {
    if (!impl_->heldStatics.empty()) releaseStatics();
    Impl& m = *impl_;
    if (!(dt > 0) || !std::isfinite(dt)) {
        m.events.clear();
        m.moved.clear();
        return;
    }
    for (std::uint32_t id : m.sweepers) m.slots[id].stepStart = m.slots[id].body->getWorldTransform();
    m.world.stepSimulation(dt, 0, dt);
    m.collectEvents();
    m.collectMoved();
}

void PhysicsWorld::Impl::collectEvents() {
    if (anyRemoved) {
        pairs.beginStep(&removedSinceStep);
        std::fill(removedSinceStep.begin(), removedSinceStep.end(), 0);
        anyRemoved = false;
    } else {
        pairs.beginStep(nullptr);
    }

    const int n = reporters ? dispatcher.getNumManifolds() : 0;
    btPersistentManifold** manifolds = dispatcher.getInternalManifoldPointer();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* mf = manifolds[i];
        if (mf->getNumContacts() == 0) continue;
        const btCollisionObject* a = mf->getBody0();
        const btCollisionObject* b = mf->getBody1();
        if (pairHeard(a->getUserIndex3() | b->getUserIndex3()))
            pairs.add(static_cast<std::uint32_t>(a->getUserIndex()),
                      static_cast<std::uint32_t>(b->getUserIndex()));
    }
    if (reporters) sweepTriggers();
    pairs.finishStep();

    events.clear();
    auto emit = [&](std::uint64_t pair, bool began) {
        const Slot& x = slots[ContactPairs::first(pair)];
        const Slot& y = slots[ContactPairs::second(pair)];
        if (x.key == y.key) return;
        // A pair that lost its last listener while touching ends unheard.
        if (!began && !pairHeard(x.body->getUserIndex3() | y.body->getUserIndex3())) return;
        const bool trigger = x.trigger || y.trigger;
        if (trigger && !began) return;
        PhysicsEvent::Kind kind = trigger ? PhysicsEvent::Kind::TriggerEnter
                                  : began ? PhysicsEvent::Kind::ContactBegin
                                          : PhysicsEvent::Kind::ContactEnd;
        events.push_back({kind, std::min(x.key, y.key), std::max(x.key, y.key)});
    };
    for (std::uint64_t p : pairs.began()) emit(p, true);
    for (std::uint64_t p : pairs.ended()) emit(p, false);
    std::sort(events.begin(), events.end(), [](const PhysicsEvent& l, const PhysicsEvent& r) {
        if (l.a != r.a) return l.a < r.a;
        if (l.b != r.b) return l.b < r.b;
        return l.kind < r.kind;
    });
}

namespace {
// Every collider a sweep crosses, not only the nearest.
struct EveryHit : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    std::vector<std::uint32_t> hits;
    // A pair no one hears is never kept: its narrow phase (a penetration test, between shots that
    // overlap as they leave one muzzle) would be wasted.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ConvexResultCallback::needsCollision(proxy)) return false;
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return pairHeard(self->getUserIndex3() | other->getUserIndex3());
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        const btCollisionObject* other = r.m_hitCollisionObject;
        int assembly = self->getUserIndex2();
        // Neither itself nor its own parts, which trail it through the step.
        if (other != self && (assembly == 0 || other->getUserIndex2() != assembly))
            hits.push_back(static_cast<std::uint32_t>(other->getUserIndex()));
        return m_closestHitFraction;  // unchanged: keep reporting the rest of the way
    }
};
}  // namespace

void PhysicsWorld::Impl::sweepTriggers() {
    for (std::uint32_t id : sweepers) {
        const Slot& s = slots[id];
        btRigidBody& body = *s.body;
        if (!s.enabled || !body.isActive()) continue;
        btTransform from = s.stepStart, to = body.getWorldTransform();
        if ((to.getOrigin() - from.getOrigin()).length() <= s.sweepDistance) continue;
        btCollisionShape* shape = body.getCollisionShape();
        if (shape->isCompound()) {
            // An offset shape: a compound of one primitive.
            auto* compound = static_cast<btCompoundShape*>(shape);
            from = from * compound->getChildTransform(0);
            to = to * compound->getChildTransform(0);
            shape = compound->getChildShape(0);
        }
        if (!shape->isConvex()) continue;
        EveryHit hit;
        hit.self = &body;
        hit.m_collisionFilterGroup = s.group;
        hit.m_collisionFilterMask = s.mask;
        world.convexSweepTest(static_cast<btConvexShape*>(shape), from, to, hit);
        for (std::uint32_t other : hit.hits)
            if (pairHeard(body.getUserIndex3() | slots[other].body->getUserIndex3())) pairs.add(id, other);
    }
}

void PhysicsWorld::Impl::collectMoved() {
    moved.clear();
    moving.forEach([this](std::uint32_t id) {
        if (slots[id].body->isActive()) moved.emplace_back(id, slots[id].key);
    });
}

const std::vector<PhysicsEvent>& PhysicsWorld::events() const { return impl_->events; }

const std::vector<std::pair<std::uint32_t, std::uint64_t>>& PhysicsWorld::movedBodies() const {
    return impl_->moved;
}

std::size_t PhysicsWorld::bodyCount() const { return impl_->count; }

namespace {

struct SolidBelow : btCollisionWorld::ClosestRayResultCallback {
    SolidBelow(const btVector3& from, const btVector3& to, const btCollisionObject* ignore)
        : ClosestRayResultCallback(from, to), ignore_(ignore) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == ignore_ || other->hasContactResponse() == false) return false;
        const int assembly = ignore_ ? ignore_->getUserIndex2() : 0;
        return assembly == 0 || other->getUserIndex2() != assembly;
    }
    const btCollisionObject* ignore_;
};

}  // namespace

bool PhysicsWorld::castDown(Vec3 from, float reach, std::uint32_t ignore, DownHit& hit) const {
    if (!isFinite(from) || !(reach > 0)) return false;
    const btVector3 start = toBt(from), end = toBt(Vec3{from.x, from.y - reach, from.z});
    SolidBelow below(start, end, impl_->find(ignore));
    impl_->world.rayTest(start, end, below);
    if (!below.hasHit()) return false;
    hit.point = fromBt(below.m_hitPointWorld);
    hit.normal = fromBt(below.m_hitNormalWorld);
    return true;
}

}  // namespace barrage
