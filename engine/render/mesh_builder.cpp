/*
 * Generates vertices, normals and 16-bit triangle indices for each primitive. buildMesh() turns
 * the detail level into cut counts and picks a shape function, and these add vertices first and
 * then join them by index. Winding is settled in one place, addTriangle(), from the vertex
 * normals, so the shape functions may list corners in either direction. Vertices are shared only
 * where the normal is the same on both sides, which keeps box edges and cylinder rims sharp.
 */
#include "engine/render/mesh_builder.h"

#include <cmath>

namespace barrage {

namespace {

constexpr float kPi = 3.14159265358979f;

// The numbers of cuts that the round shapes are built from. roundShape() relies on even rings to
// place a ring exactly at the equator, and cylinder() uses only the segments.
struct Cuts {
    int segments;  // around y; a multiple of 4, so the outline reaches the full width on x and z
    int rings;     // pole to pole, even
};

Cuts cutsFor(MeshDetail detail) {
    switch (detail) {
        case MeshDetail::Tiny: return {8, 4};
        case MeshDetail::Small: return {12, 8};
        case MeshDetail::Full: break;
    }
    return {24, 16};
}

// Returns the new vertex's index. Indices are 16 bits, so a mesh must stay within 65536 vertices;
// the largest here, a round shape at full detail, has 18 rings of 25, or 450.
std::uint16_t addVertex(MeshData& mesh, Vec3 position, Vec3 normal) {
    mesh.vertices.push_back({position, normal});
    return static_cast<std::uint16_t>(mesh.vertices.size() - 1);
}

// Adds triangle (a, b, c), flipped if needed so it faces the way its vertex normals point.
void addTriangle(MeshData& mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    const auto& va = mesh.vertices[a];
    const auto& vb = mesh.vertices[b];
    const auto& vc = mesh.vertices[c];
    const Vec3 face = cross(vb.position - va.position, vc.position - va.position);
    // Drops triangles without area, such as those at the top pole, where a whole ring falls on one
    // point, and those between a sphere's two coinciding equator rings.
    if (face.length() < 1e-9f) return;
    const Vec3 outward = va.normal + vb.normal + vc.normal;
    if (dot(face, outward) < 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// The corners must go round the outline in order, since the quad is split along the diagonal from
// a to c.
void addQuad(MeshData& mesh, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    addTriangle(mesh, a, b, c);
    addTriangle(mesh, a, c, d);
}

MeshData box() {
    MeshData mesh;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Any axis not parallel to n will do, as cross(n, u) would otherwise be zero. The y faces
        // take x and the others take y.
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 v = cross(n, u);
        const Vec3 c = n * 0.5f;
        const auto a = addVertex(mesh, c - u * 0.5f - v * 0.5f, n);
        const auto b = addVertex(mesh, c + u * 0.5f - v * 0.5f, n);
        const auto d = addVertex(mesh, c + u * 0.5f + v * 0.5f, n);
        const auto e = addVertex(mesh, c - u * 0.5f + v * 0.5f, n);
        addQuad(mesh, a, b, d, e);
    }
    return mesh;
}

// A sphere of radius 0.5 whose upper half is lifted by `halfGap` and lower half lowered by it:
// 0 gives the sphere, 0.5 the capsule (the band between the halves is its straight part).
MeshData roundShape(float halfGap, Cuts cuts) {
    MeshData mesh;
    std::vector<std::vector<std::uint16_t>> bands;
    auto addRing = [&](float theta, float lift) {
        std::vector<std::uint16_t> ring;
        // One vertex more than there are segments: the last lies on the first and closes the ring,
        // so the quads need no wrap-around index.
        for (int s = 0; s <= cuts.segments; ++s) {
            const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(cuts.segments);
            const Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            ring.push_back(addVertex(mesh, n * 0.5f + Vec3{0, lift, 0}, n));
        }
        bands.push_back(std::move(ring));
    };
    const auto angle = [&](int r) { return kPi * static_cast<float>(r) / static_cast<float>(cuts.rings); };
    for (int r = 0; r <= cuts.rings / 2; ++r) addRing(angle(r), halfGap);
    // The equator ring is added a second time with the opposite lift. Its quads with the first
    // copy form the capsule's straight wall, from y = 0.5 down to -0.5, and have no area in the
    // sphere.
    for (int r = cuts.rings / 2; r <= cuts.rings; ++r) addRing(angle(r), -halfGap);
    for (std::size_t r = 0; r + 1 < bands.size(); ++r)
        for (std::size_t i = 0; i < static_cast<std::size_t>(cuts.segments); ++i)
            addQuad(mesh, bands[r][i], bands[r][i + 1], bands[r + 1][i + 1], bands[r + 1][i]);
    return mesh;
}

MeshData cylinder(Cuts cuts) {
    const auto segments = static_cast<std::size_t>(cuts.segments);
    MeshData mesh;
    std::vector<std::uint16_t> top, bottom;
    for (std::size_t s = 0; s <= segments; ++s) {
        const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const Vec3 n{std::cos(phi), 0, std::sin(phi)};
        top.push_back(addVertex(mesh, n * 0.5f + Vec3{0, 1, 0}, n));
        bottom.push_back(addVertex(mesh, n * 0.5f + Vec3{0, -1, 0}, n));
    }
    for (std::size_t s = 0; s < segments; ++s) addQuad(mesh, top[s], top[s + 1], bottom[s + 1], bottom[s]);
    // The caps get their own rim vertices, because their normals point along y while those of the
    // wall point outwards. Each cap is a fan around its centre.
    for (float y : {1.0f, -1.0f}) {
        const Vec3 n{0, y, 0};
        const auto centre = addVertex(mesh, n, n);
        std::vector<std::uint16_t> rim;
        for (std::size_t s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            rim.push_back(addVertex(mesh, Vec3{std::cos(phi) * 0.5f, y, std::sin(phi) * 0.5f}, n));
        }
        for (std::size_t s = 0; s < segments; ++s) addTriangle(mesh, centre, rim[s], rim[s + 1]);
    }
    return mesh;
}

MeshData plane() {
    MeshData mesh;
    const Vec3 up{0, 1, 0};
    const auto a = addVertex(mesh, {-5, 0, -5}, up);
    const auto b = addVertex(mesh, {5, 0, -5}, up);
    const auto c = addVertex(mesh, {5, 0, 5}, up);
    const auto d = addVertex(mesh, {-5, 0, 5}, up);
    addQuad(mesh, a, b, c, d);
    return mesh;
}

}  // namespace

bool isRound(ShapeKind kind) {
    return kind == ShapeKind::Sphere || kind == ShapeKind::Capsule || kind == ShapeKind::Cylinder;
}

// Boxes and planes ignore the detail. A kind that matches no case gives an empty mesh.
MeshData buildMesh(ShapeKind kind, MeshDetail detail) {
    const Cuts cuts = cutsFor(detail);
    switch (kind) {
        case ShapeKind::Box: return box();
        case ShapeKind::Sphere: return roundShape(0, cuts);
        case ShapeKind::Capsule: return roundShape(0.5f, cuts);
        case ShapeKind::Cylinder: return cylinder(cuts);
        case ShapeKind::Plane: return plane();
        case ShapeKind::None: break;
    }
    return {};
}

}  // namespace barrage
