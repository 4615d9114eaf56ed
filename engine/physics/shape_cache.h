#pragma once
// Collision shapes shared by every body of the same size and kind, so a thousand equal projectiles
// cost one shape. Sizes are cleaned up here, so a bad value from scene data never reaches Bullet.
#include <array>
#include <map>
#include <memory>

#include "engine/physics/physics_world.h"

class btCollisionShape;

namespace barrage {

// A plane is a slab under the body's local xz extents (halfExtents.x, halfExtents.z) with its top
// face through the origin, thick enough that small bodies do not fall through it.
inline constexpr float kPlaneThickness = 0.5f;
// Smallest size a shape may have; zero, negative or non-finite sizes are raised to it.
inline constexpr float kMinShapeSize = 1e-3f;

class ShapeCache {
    struct Entry;
    using Key = std::array<float, 9>;

public:
    using Ref = std::map<Key, Entry>::iterator;

    ShapeCache();
    ~ShapeCache();
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;

    // Held until the matching release; equal shapes give the same Ref.
    Ref acquire(const PhysicsShape& shape);
    void release(Ref ref);
    static btCollisionShape* shape(Ref ref);

    // The shape with its sizes made usable and the fields its kind ignores zeroed.
    static PhysicsShape cleaned(const PhysicsShape& shape);
    // Half the smallest extent: the scale continuous collision works at.
    static float characteristicSize(const PhysicsShape& cleanedShape);

private:
    struct Entry {
        std::unique_ptr<btCollisionShape> child;  // the primitive, when `shape` is its offset compound
        std::unique_ptr<btCollisionShape> shape;
        int refs = 0;
    };
    std::map<Key, Entry> entries_;
};

}  // namespace barrage
