// Hint objects: `move` removed by the right-arrow key, `Lea` showing its shared object by its shared
// flag, and `Hints` handing both out so a level's hints show at start and go once the player acts.
#include <gtest/gtest.h>

#include "game/player/lea.h"
#include "tests/support/test_support.h"

namespace barrage {

using namespace barrage::game;
namespace {

// One frame with a key fed the way the window feeds it: after the frame's input reset.
void frameWithKey(test::TestEngine& t, Key key, bool down) {
    t.nextInput().setKey(key, down);
    t.frames(1);
}

const char* kMoveScene = R"({"format": 1, "name": "move", "objects": [
  {"name": "Hint A", "behaviours": [{"type": "move"}]},
  {"name": "Hint B", "behaviours": [{"type": "move"}], "children": [{"name": "Arrow"}]},
  {"name": "Other"}
]})";

TEST(MoveHint, ARightArrowHeldAtTheStartRemovesEveryHintInTheFirstFrame) {
    test::TestEngine t;
    t.loadSceneText(kMoveScene);
    frameWithKey(t, Key::Right, true);
    EXPECT_TRUE(t.find("Hint A").isNone());
    EXPECT_TRUE(t.find("Hint B").isNone());
    EXPECT_TRUE(t.find("Hint B/Arrow").isNone());
    EXPECT_FALSE(t.find("Other").isNone());
}

TEST(MoveHint, OnePressRemovesThemAllInThatFrameAndOtherKeysNothing) {
    test::TestEngine t;
    t.loadSceneText(kMoveScene);
    for (Key k : {Key::Left, Key::D, Key::Space, Key::Escape}) {
        frameWithKey(t, k, true);
        frameWithKey(t, k, false);
    }
    EXPECT_FALSE(t.find("Hint A").isNone());
    frameWithKey(t, Key::Right, true);
    EXPECT_TRUE(t.find("Hint A").isNone());
    EXPECT_TRUE(t.find("Hint B").isNone());
}

const char* kLeaScene = R"({"format": 1, "name": "lea", "objects": [
  {"name": "Shared", "children": [{"name": "Line", "ui": {"type": "label", "text": "hold > to move"}}]},
  {"name": "Flag", "behaviours": [{"type": "Lea"}]},
  {"name": "Flag 2", "behaviours": [{"type": "Lea"}]}
]})";

TEST(LeaHint, TheSharedFlagShowsAndHidesTheSharedObjectEveryFrame) {
    test::TestEngine t;
    t.loadSceneText(kLeaScene);
    Lea::text2 = t.find("Shared");
    t.frames(1);
    EXPECT_TRUE(t.object("Shared").activeSelf());

    Lea::dis = true;
    t.frames(1);
    EXPECT_FALSE(t.object("Shared").activeSelf());
    t.object("Shared").setActive(true);  // anything else switching it on is undone next frame
    t.frames(1);
    EXPECT_FALSE(t.object("Shared").activeSelf());

    Lea::dis = false;
    t.frames(1);
    EXPECT_TRUE(t.object("Shared").activeSelf());
    t.object("Shared").setActive(false);
    t.frames(1);
    EXPECT_TRUE(t.object("Shared").activeSelf());
    EXPECT_TRUE(t.logLines().empty());
}

TEST(LeaHint, NothingAssignedIsQuietAndASceneReplacementForgetsTheOldObject) {
    test::TestEngine t;
    t.loadSceneText(kLeaScene);
    t.frames(120);
    EXPECT_TRUE(t.logLines().empty()) << "no error line every frame in a scene without hints";

    Lea::text2 = t.find("Shared");
    Lea::dis = true;
    t.frames(1);
    t.loadSceneText(kLeaScene);
    EXPECT_TRUE(Lea::text2.raw().isNull());
    EXPECT_FALSE(Lea::dis) << "the next scene's hints start shown";
    t.frames(1);
    EXPECT_TRUE(t.object("Shared").activeSelf());
}

// A level's hints: a group handed to Lea by Hints, one line that the right-arrow key removes.
const char* kHintsScene = R"({"format": 1, "name": "hints", "objects": [
  {"name": "Floor", "tag": "Ground", "position": [0, -0.5, 0], "scale": [60, 1, 4], "shape": "box", "collider": {}},
  {"name": "Player", "id": "player", "position": [0, 1.02, 0], "shape": "capsule",
   "collider": {"shape": "capsule"}, "body": {"mass": 1, "friction": 0, "lockRotation": [true, true, true]},
   "behaviours": [{"type": "movePc", "ht": "@health"}]},
  {"name": "Health", "id": "health", "ui": {"type": "label"}},
  {"name": "Hints", "id": "hints", "children": [
    {"name": "Move", "ui": {"type": "label", "text": "hold > to move"}, "behaviours": [{"type": "move"}]},
    {"name": "Jump", "ui": {"type": "label", "text": "tap Jump"}}]},
  {"name": "Tutor", "behaviours": [{"type": "Lea"}, {"type": "Hints", "hints": "@hints", "player": "@player",
                                                      "linger": 0.5}]}
]})";

TEST(LevelHints, ShownAtTheStartAndHiddenOnceThePlayerHasActed) {
    test::TestEngine t;
    Lea::dis = true;  // left over from whatever ran before: the level's start shows them again
    t.loadSceneText(kHintsScene);
    t.frames(60);  // the body settles; no action yet
    EXPECT_TRUE(t.object("Hints").activeInHierarchy());
    EXPECT_TRUE(t.object("Hints/Jump").activeInHierarchy());

    frameWithKey(t, Key::Space, true);  // a jump is an action
    EXPECT_TRUE(t.object("Hints").activeSelf()) << "they linger a moment";
    t.frames(40);
    EXPECT_FALSE(t.object("Hints").activeSelf());
    EXPECT_FALSE(t.find("Hints/Move").isNone()) << "Space is not the right arrow";
    EXPECT_TRUE(t.logLines().empty());
}

TEST(LevelHints, WalkingRightHidesThemAndTheArrowKeyRemovesItsLine) {
    test::TestEngine t;
    t.loadSceneText(kHintsScene);
    t.frames(10);
    frameWithKey(t, Key::Right, true);
    EXPECT_TRUE(t.find("Hints/Move").isNone());
    EXPECT_FALSE(t.find("Hints/Jump").isNone());
    t.frames(60);
    EXPECT_FALSE(t.object("Hints").activeSelf());
    EXPECT_TRUE(t.logLines().empty());
}

}  // namespace
}  // namespace barrage
