#pragma once
// Rigid-body physics over Bullet: one world per scene, stepped one fixed step at a time by the
// engine's own accumulator. Knows nothing of scene objects: each body carries the caller's key.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/components.h"
#include "platform/math.h"

namespace barrage {

struct PhysicsShape {
    ShapeKind kind = ShapeKind::Box;  // Box, Sphere, Capsule (along y), Cylinder (along y), Plane
    // A Plane is a slab under halfExtents.x by halfExtents.z with its top face through the center.
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
    float height = 2;  // full height of capsule and cylinder
    Vec3 center{};     // offset from the body's origin, in its local frame
};

struct PhysicsBodyDesc {
    std::uint64_t key = 0;  // the caller's: returned in events; also the stable sort order
    PhysicsShape shape;
    Vec3 position{};
    Quat rotation{};
    bool isStatic = false;  // a collider without a body: never moves unless teleported
    bool kinematic = false;
    bool trigger = false;  // overlaps are reported, no contact response
    bool enabled = true;   // false: built out of the world, as setEnabled(id, false) leaves it
    // Bodies of one assembly (a body and the parts that follow it) never touch or report each other;
    // 0 belongs to no assembly.
    std::uint32_t assembly = 0;
    float mass = 1;
    bool useGravity = true;
    std::array<bool, 3> lockPosition{};
    std::array<bool, 3> lockRotation{};
    bool ccd = false;
    float friction = 0.5f;
    float restitution = 0;
    float linearDamping = 0;  // drag per second, as editors give it: speed falls by e^-d a second
    Vec3 velocity{};
    // Whether someone hears this body's contacts (begin and end) and trigger entries: a pair is
    // reported when either of its bodies reports its kind, and costs nothing per step otherwise.
    bool reportsContacts = true;
    bool reportsTriggers = true;
};

struct PhysicsEvent {
    enum class Kind : std::uint8_t { TriggerEnter, ContactBegin, ContactEnd } kind;
    std::uint64_t a;  // a < b
    std::uint64_t b;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Vec3 gravity);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    std::uint32_t add(const PhysicsBodyDesc& desc);  // never 0
    // Between these, static colliders wait and then enter the broadphase's fixed tree together,
    // built in one pass in time linear in their count (grown one leaf at a time, each insertion
    // costs the depth of the tree, and a row of scenery would grow a chain). Any other call on the
    // world lets the waiting ones in first. Static colliders stay out of Bullet's list of bodies,
    // which it walks every step, so they cost nothing while they stay put.
    void holdStatics();
    void releaseStatics();
    // The end of a load: contacts of what starts out touching are found now, while the level
    // loads, so the first step of play costs what any other step does; the level plays bit for bit
    // as it would without.
    void findFirstContacts();
    void remove(std::uint32_t id);  // removing 0 or an unknown id does nothing
    // A disabled body keeps its state but leaves the world: nothing touches it, it does not move, and
    // its contacts end at the next step. Bodies resting on it wake up.
    void setEnabled(std::uint32_t id, bool enabled);
    // A pair that starts being reported while it touches begins at the next step; one that stops
    // being reported is forgotten without an end (no one is left to hear it).
    void setReporting(std::uint32_t id, bool contacts, bool triggers);

    Vec3 velocity(std::uint32_t id) const;
    void setVelocity(std::uint32_t id, Vec3 v);  // wakes the body
    Vec3 angularVelocity(std::uint32_t id) const;
    void addForce(std::uint32_t id, Vec3 force);  // acts over the next step, then is cleared
    void setTransform(std::uint32_t id, Vec3 position, Quat rotation);  // teleport or kinematic move
    void getTransform(std::uint32_t id, Vec3& position, Quat& rotation) const;

    // Exactly one step of `dt` seconds; afterwards events() holds what it began and ended.
    void step(float dt);
    // Sorted by (a, b, kind); contacts between two bodies that both stay put are never reported,
    // nor pairs where neither body reports that kind.
    const std::vector<PhysicsEvent>& events() const;
    // Dynamic bodies awake after the last step, as (id, key), so callers copy back only those.
    const std::vector<std::pair<std::uint32_t, std::uint64_t>>& movedBodies() const;

    std::size_t bodyCount() const;

    // The first solid surface straight below `from` within `reach`, leaving out body `ignore` (and
    // its assembly) and triggers: where its hit lies and which way the surface faces. Reads the
    // world only, so drawing may ask without changing a run.
    struct DownHit {
        Vec3 point{};
        Vec3 normal{0, 1, 0};
    };
    bool castDown(Vec3 from, float reach, std::uint32_t ignore, DownHit& hit) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace barrage
