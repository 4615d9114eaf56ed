#include "engine/render/blob_shadows.h"

#include <algorithm>
#include <cmath>

namespace barrage {

namespace {
constexpr float kLift = 0.02f;           // above the surface, clear of its depth
constexpr float kSteepest = 0.5f;        // a surface facing up less than this (60 degrees) takes none
constexpr float kDarkest = 0.55f;        // a body resting on the ground
constexpr float kRadiusShare = 0.55f;    // of the body's widest horizontal side
constexpr float kSpreadPerUnit = 0.04f;  // higher bodies throw wider, fainter blobs
// A shot's shadow stays big enough to see from across the level: it is how its height reads.
constexpr float kSmallest = 0.7f;
}  // namespace

ShadowCatcher shadowCatcherOf(Vec3 position, Quat rotation, Vec3 scale) {
    // Half the box's extent along each world axis: its half sides turned, taken without sign.
    const Vec3 axes[3] = {rotation.rotate({0.5f * scale.x, 0, 0}), rotation.rotate({0, 0.5f * scale.y, 0}),
                          rotation.rotate({0, 0, 0.5f * scale.z})};
    Vec3 half{};
    for (const Vec3& a : axes)
        half = {half.x + std::fabs(a.x), half.y + std::fabs(a.y), half.z + std::fabs(a.z)};
    return {position.x - half.x, position.x + half.x, position.z - half.z, position.z + half.z,
            position.y + half.y};
}

bool blobShadowBelow(const PhysicsWorld& physics, std::uint32_t body, Vec3 position, Vec3 scale,
                     std::span<const ShadowCatcher> catchers, BlobShadow& out) {
    PhysicsWorld::DownHit hit;
    const bool solid = physics.castDown(position, kShadowReach, body, hit);
    Vec3 ground = solid ? hit.point : Vec3{position.x, -INFINITY, position.z};
    bool steep = solid && hit.normal.y < kSteepest;
    for (const ShadowCatcher& c : catchers) {
        if (position.x < c.x0 || position.x > c.x1 || position.z < c.z0 || position.z > c.z1) continue;
        if (c.top > position.y || c.top < position.y - kShadowReach || c.top <= ground.y) continue;
        ground = {position.x, c.top, position.z};
        steep = false;
    }
    if (!std::isfinite(ground.y) || steep) return false;
    const float drop = std::max(0.0f, position.y - ground.y);
    const float width = std::max(std::fabs(scale.x), std::fabs(scale.z));
    out.position = {ground.x, ground.y + kLift, ground.z};
    out.radius = width > 0 ? std::max(kSmallest, kRadiusShare * width) * (1 + kSpreadPerUnit * drop) : 0;
    out.strength = kDarkest * (1 - drop / kShadowReach);
    return out.radius > 0 && out.strength > 0;
}

}  // namespace barrage
