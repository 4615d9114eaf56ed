// The drawing's geometry without a window: the meshes' sizes and windings, and the camera's view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/mesh_builder.h"
#include "engine/render/render_math.h"

namespace barrage {
namespace {

TEST(Meshes, HaveEditorSizesAndFaceOutward) {
    struct Case {
        ShapeKind kind;
        Vec3 size;
    };
    const Case cases[] = {
        {ShapeKind::Box, {1, 1, 1}},      {ShapeKind::Sphere, {1, 1, 1}},  {ShapeKind::Capsule, {1, 2, 1}},
        {ShapeKind::Cylinder, {1, 2, 1}}, {ShapeKind::Plane, {10, 0, 10}},
    };
    for (const Case& c : cases) {
        for (MeshDetail detail : {MeshDetail::Tiny, MeshDetail::Small, MeshDetail::Full}) {
            SCOPED_TRACE(::testing::Message()
                         << "kind " << static_cast<int>(c.kind) << ", detail " << static_cast<int>(detail));
            const MeshData mesh = buildMesh(c.kind, detail);
            ASSERT_FALSE(mesh.indices.empty());
            ASSERT_EQ(mesh.indices.size() % 3, 0u);
            Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
            for (const MeshVertex& v : mesh.vertices) {
                lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
                      std::min(lo.z, v.position.z)};
                hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
                      std::max(hi.z, v.position.z)};
                EXPECT_NEAR(v.normal.length(), 1, 1e-4f);
            }
            EXPECT_NEAR(hi.x - lo.x, c.size.x, 1e-4f);
            EXPECT_NEAR(hi.y - lo.y, c.size.y, 1e-4f);
            EXPECT_NEAR(hi.z - lo.z, c.size.z, 1e-4f);
            EXPECT_NEAR(hi.y + lo.y, 0, 1e-4f) << "centred on the origin";
            // Every shape is convex around the origin (the plane faces +y): a triangle's winding
            // normal points away from the centre.
            for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
                const Vec3 a = mesh.vertices[mesh.indices[i]].position;
                const Vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
                const Vec3 d = mesh.vertices[mesh.indices[i + 2]].position;
                const Vec3 out = c.kind == ShapeKind::Plane ? Vec3{0, 1, 0} : (a + b + d) * (1.0f / 3);
                ASSERT_GT(dot(cross(b - a, d - a), out), 0) << "triangle " << i / 3;
            }
        }
    }
}

TEST(ViewMatrix, CameraLooksAlongItsForwardWithRightOnTheRight) {
    // Turned 90 degrees about y: forward is world +x, right is world -z.
    const float h = std::sqrt(0.5f);
    const Mat4 view = viewMatrix({1, 2, 3}, Quat{0, h, 0, h});
    const Vec3 ahead = view.transformPoint({11, 2, 3});
    EXPECT_NEAR(ahead.x, 0, 1e-4f);
    EXPECT_NEAR(ahead.y, 0, 1e-4f);
    EXPECT_NEAR(ahead.z, -10, 1e-4f);  // GL eye space looks along -z
    const Vec3 right = view.transformPoint({1, 2, -2});
    EXPECT_NEAR(right.x, 5, 1e-4f);
    const Vec3 up = view.transformPoint({1, 6, 3});
    EXPECT_NEAR(up.y, 4, 1e-4f);
    // An all-zero rotation is no rotation.
    const Vec3 plain = viewMatrix({0, 0, 0}, Quat{0, 0, 0, 0}).transformPoint({3, 0, 5});
    EXPECT_NEAR(plain.x, 3, 1e-4f);
    EXPECT_NEAR(plain.z, -5, 1e-4f);
}

}  // namespace
}  // namespace barrage
