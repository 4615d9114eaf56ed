#pragma once
// The lit primitives, built in code at the sizes game editors use: box 1 x 1 x 1, sphere of
// radius 0.5, capsule and cylinder of radius 0.5 and height 2 along y, plane 10 x 10 facing +y.
// Triangles wind counter-clockwise seen from outside (cross(b - a, c - a) points out).
#include <cstdint>
#include <vector>

#include "platform/components.h"
#include "platform/math.h"

namespace barrage {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// How finely round shapes are cut: far-away projectiles need few triangles, a close ball many.
// Boxes and planes are the same at every level.
enum class MeshDetail : std::uint8_t { Tiny, Small, Full };
inline constexpr int kMeshDetails = 3;

bool isRound(ShapeKind kind);
// Empty for ShapeKind::None.
MeshData buildMesh(ShapeKind kind, MeshDetail detail = MeshDetail::Full);

}  // namespace barrage
