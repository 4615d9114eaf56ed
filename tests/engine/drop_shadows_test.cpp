// Drop shadows as the engine finds them for drawing: one under each body with solid ground below
// it, on that ground's top, fainter and wider the higher the body; none for what has no body, what
// has nothing under it, or only a trigger; and asking for them never changes a run.
#include <gtest/gtest.h>

#include <optional>

#include "engine/render/blob_shadows.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

// A ground whose top is at y = 0 from x = -10 to 10; a trigger volume floating over x = 6. Bodies
// float (no gravity) where each case needs them.
const char* kScene = R"({"format": 1, "name": "shadows", "objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [20, 1, 4], "shape": "box", "collider": {}},
  {"name": "Cloud", "position": [6, 3, 0], "scale": [2, 1, 2], "collider": {"trigger": true}},
  {"name": "Resting", "position": [-4, 0.5, 0], "shape": "sphere", "collider": {"shape": "sphere"},
   "body": {"gravity": false}},
  {"name": "High", "position": [-1, 10.5, 0], "shape": "sphere", "collider": {"shape": "sphere"},
   "body": {"gravity": false}},
  {"name": "Wide", "position": [2, 0.5, 0], "scale": [3, 1, 1], "shape": "box", "collider": {},
   "body": {"gravity": false}},
  {"name": "Above the trigger", "position": [6, 5, 0], "shape": "sphere", "collider": {"shape": "sphere"},
   "body": {"gravity": false}},
  {"name": "Over the edge", "position": [14, 2, 0], "shape": "sphere", "collider": {"shape": "sphere"},
   "body": {"gravity": false}},
  {"name": "Out of reach", "position": [8, 30, 0], "shape": "sphere", "collider": {"shape": "sphere"},
   "body": {"gravity": false}},
  {"name": "Scenery", "position": [-8, 1, 0], "shape": "box"}
]})";

std::optional<BlobShadow> shadowAt(const RenderFrame& frame, float x) {
    for (const BlobShadow& s : frame.shadows)
        if (std::abs(s.position.x - x) < 1e-3f) return s;
    return std::nullopt;
}

TEST(DropShadows, LieOnTheSolidGroundUnderEachBodyWithinReach) {
    test::TestEngine t;
    t.loadSceneText(kScene);
    t.frames(1);
    RenderFrame frame;
    t.engine().fillRenderFrame(frame);

    struct Case {
        const char* name;
        float x;
        bool cast;
    };
    const Case cases[] = {{"Resting", -4, true},          {"High", -1, true},          {"Wide", 2, true},
                          {"Above the trigger", 6, true}, {"Over the edge", 14, false}, {"Out of reach", 8, false},
                          {"Scenery", -8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<BlobShadow> s = shadowAt(frame, c.x);
        ASSERT_EQ(s.has_value(), c.cast);
        if (!s) continue;
        EXPECT_NEAR(s->position.y, 0.02f, 1e-3f) << "on the ground's top, never on the trigger";
        EXPECT_GT(s->strength, 0);
        EXPECT_LE(s->strength, 1);
    }
    EXPECT_EQ(frame.shadows.size(), 4u);
    const BlobShadow resting = *shadowAt(frame, -4), high = *shadowAt(frame, -1), wide = *shadowAt(frame, 2);
    EXPECT_GT(resting.strength, high.strength) << "a higher body throws a fainter shadow";
    EXPECT_GT(high.radius, resting.radius) << "and a wider one";
    EXPECT_NEAR(wide.radius, 3 * resting.radius, 1e-3f) << "as wide as the body's widest side";
}

TEST(DropShadows, ACrowdCastsNoMoreThanTheMost) {
    std::string scene = R"({"format": 1, "name": "crowd", "objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [400, 1, 400], "shape": "box", "collider": {}})";
    for (std::size_t i = 0; i < kMostShadows + 20; ++i)
        scene += R"(, {"name": "Ball", "position": [)" + std::to_string(static_cast<int>(i % 40) * 2 - 40) + ", 3, " +
                 std::to_string(static_cast<int>(i / 40) * 2 - 20) +
                 R"(], "shape": "sphere", "collider": {"shape": "sphere"}, "body": {"gravity": false}})";
    scene += "]}";
    test::TestEngine t;
    t.loadSceneText(scene);
    t.frames(1);
    RenderFrame frame;
    t.engine().fillRenderFrame(frame);
    EXPECT_EQ(frame.shadows.size(), kMostShadows);
}

// Rays read the world only: a run whose frames are all drawn (and so cast every shadow) ends in
// the same state as one that is never drawn.
TEST(DropShadows, FindingThemChangesNothingInARun) {
    const char* falling = R"({"format": 1, "name": "fall", "objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [20, 1, 4], "shape": "box", "collider": {}},
      {"name": "Ball", "position": [0, 4, 0], "shape": "sphere", "collider": {"shape": "sphere"}, "body": {}},
      {"name": "Crate", "position": [0.3, 7, 0], "shape": "box", "collider": {}, "body": {}}]})";
    std::string dumps[2];
    for (int drawn = 0; drawn < 2; ++drawn) {
        test::TestEngine t;
        t.loadSceneText(falling);
        RenderFrame frame;
        for (int i = 0; i < 90; ++i) {
            t.frames(1);
            if (drawn) t.engine().fillRenderFrame(frame);
        }
        dumps[drawn] = t.play("at 1 dump\n");
        if (drawn) {
            EXPECT_EQ(frame.shadows.size(), 2u);
        }
    }
    EXPECT_EQ(dumps[0], dumps[1]);
}

}  // namespace
}  // namespace barrage
