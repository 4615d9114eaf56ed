// The game-over screen in a small level: it shows its panel and hides the on-screen controls once
// the player's health has run out and the player is gone, and only then; and on a shipped level its
// two buttons try again or leave for the main menu.
#include <gtest/gtest.h>

#include "game/flow/game_over_screen.h"
#include "game/player/movement.h"
#include "game/register_classes.h"
#include "tests/support/test_support.h"

namespace barrage {

using namespace barrage::game;
namespace {

const char* kScene = R"({"format": 1, "name": "over", "objects": [
  {"name": "Floor", "tag": "Ground", "position": [0, -0.5, 0], "scale": [20, 1, 4], "shape": "box", "collider": {}},
  {"name": "Player", "id": "player", "position": [0, 1.02, 0], "shape": "capsule", "collider": {"shape": "capsule"},
   "body": {"mass": 1, "friction": 0, "lockRotation": [true, true, true]},
   "behaviours": [{"type": "Movement", "Health": "@health", "HPP": "@plus", "GameOver": "@over"}]},
  {"name": "Health", "id": "health", "ui": {"type": "label"}},
  {"name": "Plus", "id": "plus", "ui": {"type": "label"}},
  {"name": "GameOver", "id": "over", "active": false, "ui": {"type": "label"}},
  {"name": "Controls", "id": "controls", "children": [{"name": "Jump", "ui": {"type": "button", "text": "Jump"}}]},
  {"name": "Screen", "behaviours": [{"type": "GameOverScreen", "player": "@player", "panel": "@panel",
                                     "controls": "@controls"}],
   "children": [{"name": "Panel", "id": "panel", "active": false, "ui": {"type": "panel"}}]}
]})";

struct ScreenCase {
    const char* name;
    int health;         // PH set after the first frame
    bool removePlayer;  // the player object taken away before the screen starts
    bool shown;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class GameOverScreenShows : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(GameOverScreenShows, ItsPanelOnlyOnceThePlayerIsGone) {
    const ScreenCase& c = GetParam();
    test::TestEngine t;
    if (c.removePlayer) {
        std::string scene = kScene;
        scene.replace(scene.find("\"player\": \"@player\", "), 21, "");
        t.loadSceneText(scene);
    } else {
        t.loadSceneText(kScene);
    }
    t.frames(1);
    if (!c.removePlayer) t.part<Movement>("Player").PH = c.health;
    t.frames(3);
    EXPECT_EQ(t.object("Screen/Panel").activeSelf(), c.shown);
    EXPECT_EQ(t.object("Controls").activeSelf(), !c.shown) << "controls go with the player";
    if (c.shown) {
        EXPECT_TRUE(t.find("Player").isNone());
        EXPECT_EQ(t.part<Label>("GameOver").text(), "GameOver")
            << "the player's own label still gets its line";
        EXPECT_EQ(t.part<Label>("Health").text(), "Health :" + std::to_string(c.health));
    }
    EXPECT_FALSE(t.logContains("is none")) << "no missing reference";
}

INSTANTIATE_TEST_SUITE_P(Table, GameOverScreenShows,
                         ::testing::Values(ScreenCase{"healthy", 3, false, false},
                                           ScreenCase{"lastPoint", 1, false, false},
                                           ScreenCase{"noneLeft", 0, false, true},
                                           ScreenCase{"deepBelow", -7, false, true},
                                           ScreenCase{"noPlayerToWatch", 3, true, false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(GameOverScreen, ShowsOnceAndLeavesThePanelToItsButtons) {
    test::TestEngine t;
    t.loadSceneText(kScene);
    t.frames(1);
    t.part<Movement>("Player").PH = 0;
    t.frames(2);
    ASSERT_TRUE(t.object("Screen/Panel").activeSelf());
    // Hidden by someone else (a test here), it stays hidden: the screen acts once per player.
    t.object("Screen/Panel").setActive(false);
    t.frames(2);
    EXPECT_FALSE(t.object("Screen/Panel").activeSelf());
}

// The shipped level's death: the lose script of level 19 runs into its lava.
struct ButtonCase {
    const char* name;
    const char* button;
    int scene;  // after the click
};

class ShippedGameOver : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(ShippedGameOver, ItsButtonsTryAgainOrLeaveForTheMenuUnfrozenAndWithoutBonus) {
    const ButtonCase& c = GetParam();
    test::TestEngine t;
    t.loadShipped(19);
    t.play(test::readFile(test::shippedLevelFile(19, "lose")));
    ASSERT_TRUE(t.find("Player").isNone()) << "the lose script kills the player";
    ASSERT_TRUE(t.object("GameOverScreen/Panel").activeSelf());
    EXPECT_FALSE(t.object("Canvas/Controls").activeSelf());
    ASSERT_LT(Movement::add, 0);
    t.click(std::string("GameOverScreen/Panel/") + c.button);
    t.frames(1);
    EXPECT_EQ(t.engine().activeBuildIndex(), c.scene);
    EXPECT_EQ(Movement::add, 0);
    EXPECT_EQ(Time::scale(), 1);
    EXPECT_EQ(t.engine().prefs().getInt("LevelPassed"), 0) << "a death records nothing";
    if (c.scene == 19) {
        EXPECT_FALSE(t.find("Player").isNone()) << "a fresh copy of the level";
        EXPECT_FALSE(t.object("GameOverScreen/Panel").activeSelf());
        EXPECT_TRUE(t.object("Canvas/Controls").activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, ShippedGameOver,
                         ::testing::Values(ButtonCase{"restart", "Restart", 19},
                                           ButtonCase{"mainMenu", "Main menu", 0}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace barrage
