#pragma once
// The light on a small sphere, looked up instead of worked out per pixel: for each tile of the
// screen, the picture of a tiny sphere seen in that tile's direction (outline and lit surface, as the
// ray-cast impostor draws it), over the square its point covers. A sphere a few pixels across looks
// the same either way, and a lookup costs llvmpipe a fraction of the lighting.
#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace barrage {

inline constexpr int kSphereLightTilesX = 16;
inline constexpr int kSphereLightTilesY = 9;
inline constexpr int kSphereLightTexels = 12;  // across one tile
inline constexpr int kSphereLightWidth = kSphereLightTilesX * kSphereLightTexels;
inline constexpr int kSphereLightHeight = kSphereLightTilesY * kSphereLightTexels;

// What the pictures depend on; the same key gives the same pictures.
struct SphereLightKey {
    Vec3 toSun;  // eye space
    Vec3 up;     // eye space
    Color skyTop, skyBottom;
    float xPerNdc = 1, yPerNdc = 1;  // eye x and y at depth 1 of one unit of normalised device x and y
    friend bool operator==(const SphereLightKey&, const SphereLightKey&) = default;
};

// RGBA, kSphereLightWidth x kSphereLightHeight, bottom tile row first. Tile (i, j) covers normalised
// device x from -1 + 2i / kSphereLightTilesX and y from -1 + 2j / kSphereLightTilesY; within a tile
// the rows run down the screen as a point's coordinates do. RGB holds half the light (it reaches 1.25
// on the sunny side), alpha 255 inside the outline and 0 outside.
void buildSphereLight(const SphereLightKey& key, std::vector<std::uint8_t>& rgba);

}  // namespace barrage
