#pragma once
// Drop shadows: a dark blob on the first solid surface under a body, found by one ray straight
// down. Drawing only: the ray reads the physics world and changes nothing in a run.
#include <cstddef>
#include <cstdint>

#include "engine/physics/physics_world.h"
#include "engine/render/render_frame.h"

namespace barrage {

// Bodies further above their ground than this cast none.
inline constexpr float kShadowReach = 25;
// A crowd of projectiles beyond this many casts no more (rays and discs cost per body).
inline constexpr std::size_t kMostShadows = 512;

// The shadow of physics body `body`, at `position` with world `scale`, or false when nothing that
// faces up lies below it within reach.
bool blobShadowBelow(const PhysicsWorld& physics, std::uint32_t body, Vec3 position, Vec3 scale, BlobShadow& out);

}  // namespace barrage
