#pragma once
// What one frame shows: filled by the engine from the scene, drawn by the window. Plain data so
// drawing knows nothing of scene objects.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/components.h"
#include "platform/math.h"

namespace barrage {

struct DrawItem {
    ShapeKind mesh = ShapeKind::Box;
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
    Color color{};
};

// Where a moving body was a moment ago: a tail in its colour, as wide as the body at its head and
// fading to nothing at its end.
struct Trail {
    Vec3 head{}, end{};
    float radius = 0.5f;
    Color color{};
};

// Trails the engine hands over at most: a level never has more shots in flight, and a crowd of
// tiny far balls would pay a triangle each for tails no one makes out.
inline constexpr std::size_t kMostTrails = 512;

// A soft dark disc lying on the ground under a body, so a player can judge where it will land.
struct BlobShadow {
    Vec3 position{};  // on the surface, a hair above it
    float radius = 0.5f;
    float strength = 0.5f;  // darkness at the middle, 0..1
};

struct RenderCamera {
    Vec3 position{0, 2, -10};
    Quat rotation{};
    float fovDegrees = 60;
};

struct RenderFrame {
    RenderCamera camera;
    std::vector<DrawItem> items;
    std::vector<BlobShadow> shadows;  // drawn over the items in one call
    std::vector<Trail> trails;        // drawn over the items in one call
    Color skyTop{0.35f, 0.6f, 0.95f, 1};
    Color skyBottom{0.85f, 0.92f, 1.0f, 1};
    Vec3 sunDirection{-0.4f, -1.0f, 0.5f};  // the direction the light travels
    // Spheres narrower than this on screen (radius in pixels) are drawn as impostors, one quad
    // each shaded as the exact sphere, instead of meshes whose cost is in their triangles. 0: meshes
    // only.
    float impostorRadiusPx = 24;
};

}  // namespace barrage
