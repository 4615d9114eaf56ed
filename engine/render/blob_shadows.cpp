#include "engine/render/blob_shadows.h"

#include <algorithm>
#include <cmath>

namespace barrage {

namespace {
constexpr float kLift = 0.02f;       // above the surface, clear of its depth
constexpr float kSteepest = 0.5f;    // a surface facing up less than this (60 degrees) takes none
constexpr float kDarkest = 0.55f;    // a body resting on the ground
constexpr float kRadiusShare = 0.55f;  // of the body's widest horizontal side
constexpr float kSpreadPerUnit = 0.04f;  // higher bodies throw wider, fainter blobs
}  // namespace

bool blobShadowBelow(const PhysicsWorld& physics, std::uint32_t body, Vec3 position, Vec3 scale, BlobShadow& out) {
    PhysicsWorld::DownHit hit;
    if (!physics.castDown(position, kShadowReach, body, hit) || hit.normal.y < kSteepest) return false;
    const float drop = std::max(0.0f, position.y - hit.point.y);
    const float width = std::max(std::fabs(scale.x), std::fabs(scale.z));
    out.position = {hit.point.x, hit.point.y + kLift, hit.point.z};
    out.radius = kRadiusShare * width * (1 + kSpreadPerUnit * drop);
    out.strength = kDarkest * (1 - drop / kShadowReach);
    return out.radius > 0 && out.strength > 0;
}

}  // namespace barrage
