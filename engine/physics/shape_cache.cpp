/*
 * Turns shape descriptions into Bullet collision shapes that equal descriptions share. Acquiring
 * cleans the input, makes a map key of the result and builds a Bullet shape just when that key is
 * new; either way it counts one more user. The Ref handed out is a map iterator, so it stays good
 * while other entries come and go, until the last matching release erases its own.
 */
#include "engine/physics/shape_cache.h"

#include <algorithm>
#include <cmath>

#include <btBulletCollisionCommon.h>

namespace barrage {

namespace {

// A negative size counts by its magnitude: -2 gives 2, while 0 and NaN give 0.001. The finite test
// is needed because std::max would let infinity or NaN through.
float usableSize(float v) { return std::isfinite(v) ? std::max(std::fabs(v), kMinShapeSize) : kMinShapeSize; }
float usableOffset(float v) { return std::isfinite(v) ? v : 0.0f; }

std::unique_ptr<btCollisionShape> makePrimitive(const PhysicsShape& s) {
    switch (s.kind) {
        case ShapeKind::Sphere: return std::make_unique<btSphereShape>(s.radius);
        case ShapeKind::Capsule:
            // Our height is the full height, caps included; Bullet wants the straight part.
            return std::make_unique<btCapsuleShape>(s.radius, std::max(0.0f, s.height - 2 * s.radius));
        case ShapeKind::Cylinder:
            return std::make_unique<btCylinderShape>(btVector3(s.radius, s.height / 2, s.radius));
        case ShapeKind::Plane:
            return std::make_unique<btBoxShape>(
                btVector3(s.halfExtents.x, kPlaneThickness / 2, s.halfExtents.z));
        case ShapeKind::Box:
        case ShapeKind::None: break;
    }
    return std::make_unique<btBoxShape>(btVector3(s.halfExtents.x, s.halfExtents.y, s.halfExtents.z));
}

}  // namespace

// Defined here, where btCollisionShape is complete, as the entries' unique_ptrs need to delete it.
ShapeCache::ShapeCache() = default;
ShapeCache::~ShapeCache() = default;

// Ignored fields are not copied from the input, so two spheres that differ in height alone get one
// key.
PhysicsShape ShapeCache::cleaned(const PhysicsShape& in) {
    PhysicsShape s;
    s.kind = in.kind == ShapeKind::None ? ShapeKind::Box : in.kind;
    s.center = {usableOffset(in.center.x), usableOffset(in.center.y), usableOffset(in.center.z)};
    s.halfExtents = {};
    s.radius = 0;
    s.height = 0;
    switch (s.kind) {
        case ShapeKind::Sphere: s.radius = usableSize(in.radius); break;
        case ShapeKind::Capsule:
        case ShapeKind::Cylinder:
            s.radius = usableSize(in.radius);
            s.height = usableSize(in.height);
            break;
        case ShapeKind::Plane:
            s.halfExtents = {usableSize(in.halfExtents.x), 0, usableSize(in.halfExtents.z)};
            break;
        default:
            s.halfExtents = {usableSize(in.halfExtents.x), usableSize(in.halfExtents.y),
                             usableSize(in.halfExtents.z)};
            break;
    }
    return s;
}

float ShapeCache::characteristicSize(const PhysicsShape& s) {
    switch (s.kind) {
        case ShapeKind::Sphere:
        case ShapeKind::Capsule: return s.radius;
        case ShapeKind::Cylinder: return std::min(s.radius, s.height / 2);
        case ShapeKind::Plane: return kPlaneThickness / 2;
        default: return std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
    }
}

ShapeCache::Ref ShapeCache::acquire(const PhysicsShape& in) {
    // Cleaned before the key is made: a NaN in it would break the ordering the map relies on.
    PhysicsShape s = cleaned(in);
    Key key{static_cast<float>(s.kind),
            s.halfExtents.x,
            s.halfExtents.y,
            s.halfExtents.z,
            s.radius,
            s.height,
            s.center.x,
            s.center.y,
            s.center.z};
    auto [it, inserted] = entries_.try_emplace(key);
    Entry& e = it->second;
    if (inserted) {
        std::unique_ptr<btCollisionShape> primitive = makePrimitive(s);
        // Bullet keeps a margin inside boxes and cylinders; a thin one needs a thinner margin.
        float smallest = characteristicSize(s);
        bool roundShape = s.kind == ShapeKind::Sphere || s.kind == ShapeKind::Capsule;
        // Spheres and capsules are left out because Bullet takes their margin as the radius. A box
        // whose smallest half extent is 0.02 gets a margin of at most 0.01.
        if (!roundShape && primitive->getMargin() > smallest / 2) primitive->setMargin(smallest / 2);
        btVector3 offset(s.center.x, s.center.y, s.center.z);
        // With center y at 0 the slab spans -0.5 to 0; with center (0, 0.25, 0) the shift cancels
        // out and the bare box is used.
        if (s.kind == ShapeKind::Plane) offset.setY(offset.y() - kPlaneThickness / 2);
        if (offset.isZero()) {
            e.shape = std::move(primitive);
        } else {
            // A compound only when it has to be: it costs a level of dispatch and loses CCD.
            auto compound = std::make_unique<btCompoundShape>(false, 1);
            btTransform local = btTransform::getIdentity();
            local.setOrigin(offset);
            compound->addChildShape(local, primitive.get());
            // The compound keeps a bare pointer to its child, so the entry must own both.
            e.child = std::move(primitive);
            e.shape = std::move(compound);
        }
    }
    ++e.refs;
    return it;
}

// Call once per acquire, when the caller's body no longer uses the shape: the last call destroys
// it and invalidates ref.
void ShapeCache::release(Ref ref) {
    if (--ref->second.refs == 0) {
        Entry& e = ref->second;
        e.shape.reset();  // the compound goes before the child it points to
        e.child.reset();
        entries_.erase(ref);
    }
}

btCollisionShape* ShapeCache::shape(Ref ref) { return ref->second.shape.get(); }

}  // namespace barrage
