#pragma once
// Components that scene data attaches to objects. Each belongs to exactly one object.
#include <cstdint>
#include <string>

#include "platform/game_object.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace barrage {

class World;

class Component {
public:
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Handle<GameObject> gameObject() const { return owner_; }

protected:
    Component() = default;
    ~Component() = default;

private:
    friend class World;
    Handle<GameObject> owner_;
};

enum class ShapeKind : std::uint8_t { None, Box, Sphere, Capsule, Cylinder, Plane };

// A physics body. Velocities in units per second, world space.
class RigidBody : public Component {
public:
    Vec3 velocity() const;
    void setVelocity(Vec3 velocity);  // wakes the body
    Vec3 angularVelocity() const;
    // Continuous force mode: acts over the next fixed step (velocity change = force / mass * step).
    void addForce(Vec3 force);
    float mass() const { return mass_; }
    bool isKinematic() const { return kinematic_; }

private:
    friend class World;
    float mass_ = 1;
    bool kinematic_ = false;
};

class Collider : public Component {
public:
    bool isTrigger() const { return trigger_; }
    ShapeKind shape() const { return shape_; }

private:
    friend class World;
    bool trigger_ = false;
    ShapeKind shape_ = ShapeKind::Box;
};

// The drawing component: a lit primitive with its own material colour.
class Renderer : public Component {
public:
    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    ShapeKind mesh() const { return mesh_; }
    // Seconds of flight a moving body's tail shows behind it; 0 draws none.
    float trail() const { return trail_; }
    // Its top takes the drop shadows of the bodies above it, as solid ground does.
    bool catchesShadows() const { return catchesShadows_; }

private:
    friend class World;
    Color color_{};
    float trail_ = 0;
    ShapeKind mesh_ = ShapeKind::Box;
    bool catchesShadows_ = false;
};

class Camera : public Component {
public:
    float fieldOfViewDegrees() const { return fov_; }

private:
    friend class World;
    float fov_ = 60;
};

// Held by the game, never driven.
class AnimationPlayer : public Component {};

#define BARRAGE_POOL_OF(Type, Kind)                      \
    template <>                                          \
    struct PoolOf<Type> {                                \
        static constexpr PoolKind kind = PoolKind::Kind; \
    }
BARRAGE_POOL_OF(RigidBody, RigidBody);
BARRAGE_POOL_OF(Collider, Collider);
BARRAGE_POOL_OF(Renderer, Renderer);
BARRAGE_POOL_OF(Camera, Camera);
BARRAGE_POOL_OF(AnimationPlayer, Animation);

}  // namespace barrage
