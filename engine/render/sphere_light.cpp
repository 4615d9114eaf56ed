/*
 * Fills an RGBA atlas by ray casting one tiny sphere for each screen tile. The tile's middle gives
 * the sphere's direction, a square at depth 1 is sized around it, and a ray through each texel
 * finds the surface normal that is lit by sun and sky. All work is in eye space, looking down -z.
 */
#include "engine/render/sphere_light.h"

#include <algorithm>
#include <cmath>

namespace barrage {

namespace {

// Double precision matters here: normals are divided by the tiny radius, which magnifies rounding
// errors a thousandfold.
struct D3 {
    double x, y, z;
};
double dot3(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Halving leaves room for light above 1: 1.25 is stored as 159, and anything over 2 clamps to 255.
std::uint8_t half(double light) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(light * 0.5, 0.0, 1.0) * 255));
}

}  // namespace

void buildSphereLight(const SphereLightKey& key, std::vector<std::uint8_t>& rgba) {
    // Texels the rays miss are never written, so this zero fill is their transparent black.
    rgba.assign(static_cast<std::size_t>(kSphereLightWidth) * kSphereLightHeight * 4, 0);
    // The lit shader's sun and sky terms.
    constexpr double kSun = 0.8, kAmbient = 0.45;
    // Neither vector is normalised here, so the key must hold unit vectors.
    const D3 sun{key.toSun.x, key.toSun.y, key.toSun.z}, up{key.up.x, key.up.y, key.up.z};
    // Small enough that the outline is the limit a sphere a few pixels across is near.
    constexpr double r = 1e-3;
    for (int j = 0; j < kSphereLightTilesY; ++j) {
        for (int i = 0; i < kSphereLightTilesX; ++i) {
            const double nx = -1 + (2.0 * i + 1) / kSphereLightTilesX;
            const double ny = -1 + (2.0 * j + 1) / kSphereLightTilesY;
            // A sphere at distance 1 in the direction of the tile's middle.
            D3 c{nx * key.xPerNdc, ny * key.yPerNdc, -1};
            const double len = std::sqrt(dot3(c, c));
            c = {c.x / len, c.y / len, c.z / len};
            const double z = -c.z, xy = std::sqrt(c.x * c.x + c.y * c.y);
            // The point's half side at depth 1, as the vertex shader sizes it (d = 1).
            const double reach = r / (z * (z * std::sqrt(1 - r * r) - xy * r));
            const double qx = c.x / z, qy = c.y / z;
            for (int v = 0; v < kSphereLightTexels; ++v) {
                for (int u = 0; u < kSphereLightTexels; ++u) {
                    const double sx = (u + 0.5) / kSphereLightTexels * 2 - 1;
                    const double sy = (v + 0.5) / kSphereLightTexels * 2 - 1;
                    const D3 ray{qx + reach * sx, qy - reach * sy, -1};
                    const double a = dot3(ray, ray), middle = dot3(ray, c) / a;
                    const D3 off{c.x - ray.x * middle, c.y - ray.y * middle, c.z - ray.z * middle};
                    // Squared radius less the squared distance from centre to ray; negative means
                    // a miss.
                    const double inside = r * r - dot3(off, off);
                    if (inside < 0) continue;
                    // The nearer of the two hits. The ray is not unit length, hence the division
                    // by its squared length.
                    const double t = middle - std::sqrt(inside / a);
                    const D3 n{(ray.x * t - c.x) / r, (ray.y * t - c.y) / r, (ray.z * t - c.z) / r};
                    const double lambert = std::max(dot3(n, sun), 0.0);
                    const double skyMix = dot3(n, up) * 0.5 + 0.5;
                    const auto channel = [&](float top, float bottom) {
                        return half(kSun * lambert + kAmbient * (bottom + (top - bottom) * skyMix));
                    };
                    const std::size_t row = static_cast<std::size_t>(j) * kSphereLightTexels + v;
                    const std::size_t col = static_cast<std::size_t>(i) * kSphereLightTexels + u;
                    // For i = j = 1 and u = v = 0, row and column are 12, so the offset is (12 *
                    // 192 + 12) * 4 = 9264.
                    std::uint8_t* p = &rgba[(row * kSphereLightWidth + col) * 4];
                    p[0] = channel(key.skyTop.r, key.skyBottom.r);
                    p[1] = channel(key.skyTop.g, key.skyBottom.g);
                    p[2] = channel(key.skyTop.b, key.skyBottom.b);
                    p[3] = 255;
                }
            }
        }
    }
}

}  // namespace barrage
