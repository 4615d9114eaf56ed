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

// Empty for ShapeKind::None.
MeshData buildMesh(ShapeKind kind);

}  // namespace barrage
