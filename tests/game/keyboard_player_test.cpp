// The keyboard player in a small scene: the axis and the jump button through real physics, and its
// float health worn down by "Enemy" entries to the end.
#include <gtest/gtest.h>

#include "game/player/move_pc.h"
#include "game/register_classes.h"
#include "tests/support/test_support.h"

namespace barrage {

using namespace barrage::game;
namespace {

// A long floor, one "Enemy" volume and one untagged volume far to the right, and the body high
// enough above the floor that the jump cases can start in mid-air.
const char* kKeyboardScene = R"({"format": 1, "name": "keyboard", "objects": [
  {"name": "Floor", "tag": "Ground", "position": [0, -0.5, 0], "scale": [200, 1, 4], "shape": "box", "collider": {}},
  {"name": "Enemy", "tag": "Enemy", "position": [40, 1, 0], "scale": [2, 2, 2], "collider": {"trigger": true}},
  {"name": "Plain", "tag": "Finish", "position": [60, 1, 0], "scale": [2, 2, 2], "collider": {"trigger": true}},
  {"name": "Player", "id": "player", "position": [0, 1.02, 0], "shape": "capsule", "color": [0.2, 0.4, 0.9],
   "collider": {"shape": "capsule"},
   "body": {"mass": 1, "friction": 0, "lockRotation": [true, true, true]},
   "behaviours": [{"type": "movePc", "ht": "@health"}]},
  {"name": "Watch", "behaviours": [{"type": "Watcher", "target": "@player"}]},
  {"name": "Health", "id": "health", "ui": {"type": "label"}}
]})";

using Watcher = test::VelocityWatcher;

void registerWithWatcher(Registry& r) {
    game::registerGameClasses(r);
    r.add<Watcher>("Watcher");
}

struct KeyboardScene {
    test::TestEngine t{registerWithWatcher};
    KeyboardScene() {
        t.loadSceneText(kKeyboardScene);
        t.frames(30);  // started and resting on the floor
    }
    movePc& body() { return t.part<movePc>("Player"); }
    Vec3 velocity() { return t.part<Watcher>("Watch").lastVelocity; }
    void axis(float raw) { t.nextInput().setScriptedAxis(raw); }
    void frames(int n) { t.frames(n); }
    // One frame with keys fed the way the window feeds them: after the frame's input reset.
    void frameWithKey(Key key, bool down) {
        t.nextInput().setKey(key, down);
        t.frames(1);
    }
    void tap(Key key) {
        frameWithKey(key, true);
        frameWithKey(key, false);
    }
    std::string label() { return t.part<Label>("Health").text(); }
    void enterEnemy() { body().onTriggerEnter(t.find("Enemy")); }
};

TEST(KeyboardPlayer, TheAxisSetsTheSidewaysSpeedAndZeroStopsAtOnce) {
    KeyboardScene s;
    s.axis(0.5f);
    s.frames(20);
    ASSERT_EQ(Input::getAxis("Horizontal"), 0.5f);
    EXPECT_EQ(s.velocity().x, 2.5f);
    EXPECT_EQ(s.velocity().z, 0.0f);
    EXPECT_GT(s.t.object("Player").position().x, 0.3f);

    s.axis(-1);  // a reversal snaps through 0, then builds up the other way
    s.frames(30);
    EXPECT_EQ(s.velocity().x, -5.0f);

    s.axis(0);
    for (int i = 0; i < 30 && Input::getAxis("Horizontal") != 0; ++i) s.frames(1);
    ASSERT_EQ(Input::getAxis("Horizontal"), 0.0f);
    EXPECT_EQ(s.velocity().x, 0.0f) << "the frame the axis reads 0 the body stops sideways";
    EXPECT_EQ(s.velocity().z, 0.0f);
}

TEST(KeyboardPlayer, AJumpZeroesXForOneFrameAndNeedsNoGround) {
    KeyboardScene s;
    s.axis(1);
    s.frames(30);
    ASSERT_EQ(s.velocity().x, 5.0f);

    s.frameWithKey(Key::Space, true);
    EXPECT_EQ(s.velocity().x, 0.0f);
    EXPECT_EQ(s.velocity().y, 5.0f);
    EXPECT_EQ(s.velocity().z, 0.0f);

    s.frameWithKey(Key::Space, false);  // x comes back from the axis; y is what physics made of the jump
    EXPECT_EQ(s.velocity().x, 5.0f);
    EXPECT_GT(s.velocity().y, 0.0f);
    EXPECT_LT(s.velocity().y, 5.0f);

    // In mid-air, well off the ground: the button jumps again.
    s.frames(10);
    ASSERT_GT(s.t.object("Player").position().y, 1.5f);
    ASSERT_LT(s.velocity().y, 4.0f);
    s.frameWithKey(Key::Space, true);
    EXPECT_EQ(s.velocity().y, 5.0f);
}

TEST(KeyboardPlayer, AHeldJumpJumpsOnce) {
    KeyboardScene s;
    s.frameWithKey(Key::Space, true);
    EXPECT_EQ(s.velocity().y, 5.0f);
    s.frames(90);  // still held, back on the floor
    EXPECT_LT(s.velocity().y, 0.5f);
    EXPECT_LT(s.t.object("Player").position().y, 1.2f) << "holding the button never jumps again";
}

TEST(KeyboardPlayer, EnemyEntriesWearTheHealthDownToTheEnd) {
    KeyboardScene s;
    const Color start = s.t.part<Renderer>("Player").color();

    // The first entry through physics: walk into the volume.
    s.axis(1);
    for (int i = 0; i < 600 && s.body().h == 300; ++i) s.frames(1);
    s.axis(0);
    EXPECT_EQ(s.body().h, 299.0f);
    EXPECT_EQ(s.t.logCount("hleath299"), 1u);
    s.frames(1);
    EXPECT_EQ(s.label(), "Hleath:299");

    // Another tag changes nothing and logs nothing.
    const std::size_t lines = s.t.logLines().size();
    s.body().onTriggerEnter(s.t.find("Plain"));
    s.frames(1);
    EXPECT_EQ(s.body().h, 299.0f);
    EXPECT_EQ(s.t.logLines().size(), lines);

    for (int entry = 2; entry <= 297; ++entry) s.enterEnemy();
    s.frames(1);
    EXPECT_EQ(s.label(), "Hleath:3");
    EXPECT_EQ(s.t.part<Renderer>("Player").color(), start);

    s.enterEnemy();  // the 298th
    s.frames(1);
    EXPECT_EQ(s.t.part<Renderer>("Player").color(), Color::yellow());
    s.enterEnemy();  // the 299th
    s.frames(1);
    EXPECT_EQ(s.t.part<Renderer>("Player").color(), Color::red());
    EXPECT_EQ(s.label(), "Hleath:1");
    s.enterEnemy();  // the 300th
    EXPECT_EQ(s.t.logCount("hleath0"), 1u);
    s.frames(1);
    EXPECT_TRUE(s.t.find("Player").isNone());
    EXPECT_EQ(s.label(), "Hleath:0") << "the label is still written in the frame of the end";
    EXPECT_FALSE(s.t.logContains("GameOver"));
}

}  // namespace
}  // namespace barrage
