#pragma once
// Drop shadows: a dark blob on the first surface under a body that faces up, found by one ray
// straight down against the physics world and a look at the drawn boxes that catch shadows.
// Drawing only: nothing here changes a run.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/physics/physics_world.h"
#include "engine/render/render_frame.h"

namespace barrage {

// Bodies further above their ground than this cast none.
inline constexpr float kShadowReach = 25;
// A crowd of projectiles beyond this many casts no more (rays and discs cost per body).
inline constexpr std::size_t kMostShadows = 512;

// The top of a drawn box that takes shadows without being solid (scenery floors), in world space.
struct ShadowCatcher {
    float x0 = 0, x1 = 0, z0 = 0, z1 = 0, top = 0;
};

// The catcher of a box drawn at `position`, turned by `rotation`, with world `scale`: its bounds.
ShadowCatcher shadowCatcherOf(Vec3 position, Quat rotation, Vec3 scale);

// The shadow of physics body `body`, at `position` with world `scale`, or false when nothing that
// faces up lies below it within reach: the higher of the solid ground and the catchers under it.
bool blobShadowBelow(const PhysicsWorld& physics, std::uint32_t body, Vec3 position, Vec3 scale,
                     std::span<const ShadowCatcher> catchers, BlobShadow& out);

}  // namespace barrage
