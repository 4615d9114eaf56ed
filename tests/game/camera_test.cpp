// The follow camera: the offset taken at the start, kept exactly after every frame's moves, and the
// last position kept once the player is gone.
#include <gtest/gtest.h>

#include "game/player/follow_camera.h"
#include "game/player/movement.h"
#include "tests/support/test_support.h"

namespace barrage {

using namespace barrage::game;
namespace {

// Compares each axis with a tolerance of a few rounding steps, since the camera's place is a float
// sum.
void expectAt(const GameObject& o, Vec3 p) {
    EXPECT_FLOAT_EQ(o.position().x, p.x);
    EXPECT_FLOAT_EQ(o.position().y, p.y);
    EXPECT_FLOAT_EQ(o.position().z, p.z);
}

TEST(FollowCamera, KeepsTheStartingOffsetAndLeavesItsRotationAlone) {
    test::TestEngine t;
    t.loadSceneText(R"({"format": 1, "name": "camera", "objects": [
      {"name": "Main Camera", "position": [0, 2, -10], "rotation": [10, 0, 0], "camera": {},
       "behaviours": [{"type": "camera", "Player": "@player"}]},
      {"name": "Player", "id": "player", "position": [1, 0, 0]}]})");
    // A copy taken before the first frame, so a turn made at the start would show as well.
    Quat rotation = t.object("Main Camera").rotation();
    t.frames(1);
    auto& cam = t.part<camera>("Main Camera");
    // Camera minus player at the start: (0, 2, -10) - (1, 0, 0) = (-1, 2, -10).
    EXPECT_EQ(cam.v3, (Vec3{-1, 2, -10}));
    t.object("Player").setPosition({5, 3, 0});
    t.frames(1);
    // Player plus offset: (5, 3, 0) + (-1, 2, -10) = (4, 5, -10).
    expectAt(t.object("Main Camera"), {4, 5, -10});
    EXPECT_EQ(t.object("Main Camera").rotation(), rotation);
}

// The floor is 1 high and centred at -0.5, so its top is at 0. The player starts at 1.02, just
// above its resting height of 1, and settles in the first frames.
const char* kJumpScene = R"({"format": 1, "name": "jump", "objects": [
  {"name": "Floor", "tag": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 4], "shape": "box", "collider": {}},
  {"name": "Main Camera", "position": [0, 4, -14], "camera": {}, "behaviours": [{"type": "camera", "Player": "@player"}]},
  {"name": "Player", "id": "player", "position": [0, 1.02, 0], "shape": "capsule", "collider": {"shape": "capsule"},
   "body": {"mass": 1, "friction": 0, "lockPosition": [false, false, true], "lockRotation": [true, true, true]},
   "behaviours": [{"type": "Movement", "Health": "@health", "HPP": "@plus", "GameOver": "@over"}]},
  {"name": "Health", "id": "health", "ui": {"type": "label"}},
  {"name": "Plus", "id": "plus", "ui": {"type": "label"}},
  {"name": "GameOver", "id": "over", "ui": {"type": "label"}}
]})";

TEST(FollowCamera, FollowsAJumpInTheSameFrame) {
    test::TestEngine t;
    t.loadSceneText(kJumpScene);
    // Time for the player to settle on the floor before it is told to jump.
    t.frames(30);
    const GameObject& player = t.object("Player");
    const GameObject& cam = t.object("Main Camera");
    // The offset dates from the start, so it holds 4 - 1.02 = 2.98 although the player has sunk a
    // little since.
    Vec3 offset = t.part<camera>("Main Camera").v3;
    EXPECT_FLOAT_EQ(offset.y, 4 - 1.02f);

    t.part<Movement>("Player").AllowMovementt(false);
    t.part<Movement>("Player").Jump();
    float risen = 0;
    for (int i = 0; i < 20; ++i) {
        // Comparing the moves within one frame shows a camera that trails by a frame, which a look
        // at the end position alone could miss.
        float playerBefore = player.position().y, cameraBefore = cam.position().y;
        t.frames(1);
        EXPECT_NEAR(cam.position().y - cameraBefore, player.position().y - playerBefore, 1e-5)
            << "frame " << i;
        expectAt(cam, player.position() + offset);
        // Height above the resting 1 after the latest frame, so the check below reads it at the
        // twentieth frame, not at the peak.
        risen = player.position().y - 1;
    }
    EXPECT_GT(risen, 1.5f) << "the player did jump";
}

TEST(FollowCamera, StaysWhereItWasOnceThePlayerIsGoneWithoutAnErrorEachFrame) {
    test::TestEngine t;
    t.loadSceneText(kJumpScene);
    t.frames(1);
    // The check on x below counts on the player moving right after this call with false.
    t.part<Movement>("Player").AllowMovementt(false);
    t.frames(20);
    EXPECT_GT(t.object("Main Camera").position().x, 1) << "following the player to the right";
    t.part<Movement>("Player").PH = 0;  // the player removes itself at the end of the next frame
    t.frames(1);
    ASSERT_TRUE(t.find("Player").isNone());
    // Read once the player is gone: from here on there is nothing to follow, and ten more frames
    // must not shift the camera.
    Vec3 last = t.object("Main Camera").position();
    t.frames(10);
    expectAt(t.object("Main Camera"), last);
    // Messages from this behaviour begin with its class name, as in "camera.start: Player is
    // none", so the prefix covers them all.
    EXPECT_FALSE(t.logContains("camera."));
}

TEST(FollowCamera, AnUnsetPlayerFailsAtStartOnceAndTheCameraStaysPut) {
    test::TestEngine t;
    t.loadSceneText(R"({"format": 1, "name": "camera", "objects": [
      {"name": "Main Camera", "position": [0, 2, -10], "camera": {}, "behaviours": [{"type": "camera"}]}]})");
    t.frames(10);
    EXPECT_TRUE(t.logContains("camera.start: Player is none"));
    // One line after ten frames: the failure at the start is reported, and the frames after it add
    // nothing.
    EXPECT_EQ(t.logLines().size(), 1u);
    // The start stopped before an offset was stored, so the field keeps its zero value, and the
    // camera is not moved by it.
    EXPECT_EQ(t.part<camera>("Main Camera").v3, (Vec3{}));
    expectAt(t.object("Main Camera"), {0, 2, -10});
}

}  // namespace
}  // namespace barrage
