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
const char* kShadowScene = R"({"format": 1, "name": "shadows", "objects": [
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

// What the renderer is given after the scene's first frame.
RenderFrame firstFrameOf(const std::string& scene) {
    test::TestEngine t;
    t.loadSceneText(scene);
    t.frames(1);
    RenderFrame frame;
    t.engine().fillRenderFrame(frame);
    return frame;
}

std::optional<BlobShadow> shadowAt(const RenderFrame& frame, float x) {
    for (const BlobShadow& s : frame.shadows)
        if (std::abs(s.position.x - x) < 1e-3f) return s;
    return std::nullopt;
}

TEST(DropShadows, LieOnTheSolidGroundUnderEachBodyWithinReach) {
    const RenderFrame frame = firstFrameOf(kShadowScene);

    struct Case {
        const char* name;
        float x;
        bool cast;
    };
    const Case cases[] = {
        {"Resting", -4, true},          {"High", -1, true},           {"Wide", 2, true},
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
    // A share of its widest side, a little wider for its centre standing half a unit up.
    EXPECT_NEAR(wide.radius, 3 * 0.55f * (1 + 0.04f * 0.5f), 1e-3f) << "a share of the body's widest side";
    EXPECT_GT(wide.radius, resting.radius);
}

// A lane of solid ground (top 0, z -2..2) with a drawn floor behind it that catches shadows but has
// no collider (top -0.5, z 2..20), a catching shelf turned a quarter over the lane (top 1, x 3.5..5.5)
// and a floor that is only drawn. Shots float over each.
const char* kCatchers = R"({"format": 1, "name": "catchers", "objects": [
  {"name": "Lane", "position": [0, -0.5, 0], "scale": [20, 1, 4], "shape": "box", "collider": {}},
  {"name": "Scenery", "children": [
    {"name": "Deck", "position": [0, -1, 11], "scale": [20, 1, 18], "shape": "box", "catchShadows": true},
    {"name": "Shelf", "position": [4.5, 0.75, 1], "scale": [5, 0.5, 2], "rotation": [0, 90, 0], "shape": "box",
     "catchShadows": true},
    {"name": "Painted floor", "position": [0, -1, -10], "scale": [20, 1, 6], "shape": "box"}]},
  {"name": "Shot", "position": [-6, 2, 10]}, {"name": "Shot", "position": [-3, 2, 1]},
  {"name": "Shot", "position": [3, 2, 1]}, {"name": "Shot", "position": [5, 2, 1]},
  {"name": "Shot", "position": [4.5, 0.5, 1]}, {"name": "Shot", "position": [0, 2, -10]}
]})";

// Scenery floors that only catch shadows show where a shot flies over them, as solid ground does;
// of two surfaces under a shot the higher takes its shadow, and one above it takes none.
TEST(DropShadows, FallOnTheHigherOfTheGroundAndTheDrawnBoxesThatCatchThem) {
    std::string scene = kCatchers;
    // Every shot a small floating trigger, as the cannons' are.
    for (std::size_t at = scene.find("\"Shot\""); at != std::string::npos;
         at = scene.find("\"Shot\"", at + 1))
        scene.insert(scene.find('}', at), R"(, "scale": [0.5, 0.5, 0.5], "shape": "sphere",
          "collider": {"shape": "sphere", "trigger": true}, "body": {"gravity": false})");
    const RenderFrame frame = firstFrameOf(scene);
    struct Case {
        const char* where;
        float x;
        std::optional<float> top;
    };
    const Case cases[] = {{"over the floor behind the lane", -6, -0.5f},
                          {"over the lane", -3, 0.0f},
                          {"beside the turned shelf, inside it were it not turned", 3, 0.0f},
                          {"over the shelf", 5, 1.0f},
                          {"under the shelf", 4.5f, 0.0f},
                          {"over a floor that is only drawn", 0, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::optional<BlobShadow> s = shadowAt(frame, c.x);
        ASSERT_EQ(s.has_value(), c.top.has_value());
        if (s) {
            EXPECT_NEAR(s->position.y, *c.top + 0.02f, 1e-3f);
            // A shot half a unit wide still throws a blob that shows from across the level.
            EXPECT_GE(s->radius, 0.7f);
        }
    }
}

TEST(DropShadows, ACrowdCastsNoMoreThanTheMost) {
    std::string scene = R"({"format": 1, "name": "crowd", "objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [400, 1, 400], "shape": "box", "collider": {}})";
    for (std::size_t i = 0; i < kMostShadows + 20; ++i)
        scene += R"(, {"name": "Ball", "position": [)" + std::to_string(static_cast<int>(i % 40) * 2 - 40) +
                 ", 3, " + std::to_string(static_cast<int>(i / 40) * 2 - 20) +
                 R"(], "shape": "sphere", "collider": {"shape": "sphere"}, "body": {"gravity": false}})";
    scene += "]}";
    const RenderFrame frame = firstFrameOf(scene);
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
