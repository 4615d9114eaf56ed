// Trails as the engine hands them to drawing: one behind each moving body whose shape asks for one,
// from where it is back to where its velocity had it that many seconds ago, in its colour and as
// wide as it; none for a body at rest or a shape without one.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

TEST(Trails, FollowEachMovingBodyThatAsksForOne) {
    const char* scene = R"({"format": 1, "name": "trails", "objects": [
      {"name": "Shot", "position": [0, 2, 0], "scale": [0.4, 0.4, 0.4], "shape": "sphere", "color": [1, 0.2, 0.1],
       "trail": 0.25, "collider": {"shape": "sphere"}, "body": {"gravity": false, "velocity": [8, 0, 0]}},
      {"name": "Resting", "position": [0, 5, 0], "shape": "sphere", "trail": 0.25, "collider": {"shape": "sphere"},
       "body": {"gravity": false}},
      {"name": "Plain", "position": [0, 8, 0], "shape": "sphere", "collider": {"shape": "sphere"},
       "body": {"gravity": false, "velocity": [8, 0, 0]}},
      {"name": "Scenery", "position": [0, 11, 0], "shape": "box", "trail": 0.25}]})";
    test::TestEngine t;
    t.loadSceneText(scene);
    t.frames(5);
    RenderFrame frame;
    t.engine().fillRenderFrame(frame);
    ASSERT_EQ(frame.trails.size(), 1u);
    const Trail& shot = frame.trails[0];
    EXPECT_NEAR(shot.head.y, 2, 1e-4f);
    EXPECT_GT(shot.head.x, 0) << "the head is where the shot is now";
    EXPECT_NEAR(shot.head.x - shot.end.x, 8 * 0.25f, 1e-3f) << "a quarter second of flight behind it";
    EXPECT_NEAR(shot.end.y, 2, 1e-4f);
    EXPECT_NEAR(shot.radius, 0.2f, 1e-6f);
    EXPECT_EQ(shot.color, (Color{1, 0.2f, 0.1f, 1}));
}

}  // namespace
}  // namespace barrage
