// Small spheres drawn as impostors look like the sphere meshes they stand in for: the same outline
// and shading, and the same depth against other shapes (hidden behind a box, hiding it in front,
// cut by it where they cross). Each scene is drawn twice, all meshes and all impostors, and the two
// screenshots are compared pixel by pixel.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "engine/input/frame_input.h"
#include "engine/window/window.h"
#include "tests/support/test_window.h"

namespace barrage {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kMeshesOnly = 0;
constexpr float kImpostorsAlways = 1e6f;

struct SphereRgb {
    int r = 0, g = 0, b = 0;
};

struct SphereImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    SphereRgb at(int x, int y) const {
        const auto* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

// The sphere is red and the box blue: a pixel of the sphere is red above all, whatever its shade.
bool isSphere(SphereRgb c) { return c.r > 25 && c.g * 2 < c.r && c.b * 2 < c.r; }

struct Comparison {
    int sphereMesh = 0, sphereImpostor = 0;
    int differing = 0;   // pixels whose channels differ by more than the shading tolerance
    int shadeError = 0;  // the largest channel difference where both show the sphere
};

DrawItem item(ShapeKind mesh, Vec3 position, Vec3 scale, Color color) {
    DrawItem d;
    d.mesh = mesh;
    d.position = position;
    d.scale = scale;
    d.color = color;
    return d;
}

class SphereImpostor : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.vsync = false;
        window_ = test::openTestWindow(options);
    }

    SphereImage draw(RenderFrame scene, float impostorRadiusPx, const std::string& name) {
        scene.impostorRadiusPx = impostorRadiusPx;
        input_ = {};
        window_->poll(input_);
        std::vector<UiEvent> events;
        window_->draw(scene, UiFrame{}, FrameStats{}, false, events);
        window_->present();
        const std::string path = ::testing::TempDir() + "sphere_impostor_" + name + ".png";
        std::string error;
        EXPECT_TRUE(window_->saveScreenshot(path, error)) << error;
        SphereImage image;
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
        if (data == nullptr) {
            ADD_FAILURE() << "cannot read back " << path;
            return image;
        }
        image.rgb.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
        stbi_image_free(data);
        return image;
    }

    Comparison compare(const RenderFrame& scene, const std::string& name) {
        const SphereImage mesh = draw(scene, kMeshesOnly, name + "_mesh");
        const SphereImage impostor = draw(scene, kImpostorsAlways, name + "_impostor");
        Comparison c;
        if (mesh.rgb.empty() || impostor.rgb.empty()) return c;
        for (int y = 0; y < mesh.height; ++y)
            for (int x = 0; x < mesh.width; ++x) {
                const SphereRgb a = mesh.at(x, y), b = impostor.at(x, y);
                const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                c.differing += d > 24 ? 1 : 0;
                c.sphereMesh += isSphere(a) ? 1 : 0;
                c.sphereImpostor += isSphere(b) ? 1 : 0;
                if (isSphere(a) && isSphere(b)) c.shadeError = std::max(c.shadeError, d);
            }
        return c;
    }

    std::unique_ptr<Window> window_;
    FrameInput input_;
};

constexpr Color kRed{1, 0.05f, 0.05f, 1};
constexpr Color kBlue{0.1f, 0.2f, 0.9f, 1};

// The camera stands at (0, 2, -10) looking along +z; the sphere's radius is 1.
RenderFrame sphereAnd(Vec3 sphere, bool box, float boxZ = 0) {
    RenderFrame frame;
    frame.items.push_back(item(ShapeKind::Sphere, sphere, {2, 2, 2}, kRed));
    if (box) frame.items.push_back(item(ShapeKind::Box, {sphere.x, sphere.y, boxZ}, {6, 6, 1}, kBlue));
    return frame;
}

TEST_F(SphereImpostor, LooksLikeTheMeshAloneNearAndFarAndOffCentre) {
    struct Case {
        const char* name;
        Vec3 at;
    } cases[] = {
        {"near", {0, 2, 2}},     // 26 px across the radius: the finest mesh
        {"far", {0, 2, 14}},     // 13 px: the middle mesh, as a projectile mostly is
        {"aside", {-9, 6, 12}},  // off the axis, where the outline is stretched the most here
        {"tiny", {3, 1, 60}},    // 4 px
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Comparison result = compare(sphereAnd(c.at, false), c.name);
        ASSERT_GT(result.sphereMesh, 20);
        // The outlines differ only where the mesh's polygon cuts inside the true circle.
        EXPECT_NEAR(result.sphereImpostor, result.sphereMesh, 0.06 * result.sphereMesh + 4);
        EXPECT_LE(result.differing, 0.08 * result.sphereMesh + 4);
        EXPECT_LE(result.shadeError, 40);
    }
}

TEST_F(SphereImpostor, DepthAgainstABoxIsTheSphereItself) {
    // The box's near face is at z - 0.5; the sphere's centre is at z = 10.
    const Comparison behind = compare(sphereAnd({0, 2, 10}, true, 8), "behind");
    EXPECT_EQ(behind.sphereMesh, 0);
    EXPECT_EQ(behind.sphereImpostor, 0);
    const Comparison alone = compare(sphereAnd({0, 2, 10}, false), "alone");
    const Comparison before = compare(sphereAnd({0, 2, 10}, true, 12), "before");
    EXPECT_EQ(before.sphereImpostor, alone.sphereImpostor);
    // Near face at 9.5 crosses the sphere half a radius in front of its centre: only the cap before
    // it shows, a disc of about 0.75 of the whole outline. A flat depth would show all of it or none.
    const Comparison crossing = compare(sphereAnd({0, 2, 10}, true, 10), "crossing");
    EXPECT_GT(crossing.sphereImpostor, 0.6 * alone.sphereImpostor);
    EXPECT_LT(crossing.sphereImpostor, 0.9 * alone.sphereImpostor);
    EXPECT_NEAR(crossing.sphereImpostor, crossing.sphereMesh, 0.08 * crossing.sphereMesh + 4);
    EXPECT_LE(crossing.differing, 0.15 * crossing.sphereMesh + 4);
}

}  // namespace
}  // namespace barrage
