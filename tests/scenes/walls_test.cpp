// Walls as the levels build them: a player pushing into one while jumping slides back down to the
// ground, and a ground block's face gives no jump, so jumping again and again does not climb it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "game/player/movement.h"
#include "tests/support/test_support.h"

namespace barrage {

using namespace barrage::game;
namespace {

// The player's y in each dump line, in order.
std::vector<float> playerHeights(const std::string& dumps) {
    std::vector<float> ys;
    std::istringstream in(dumps);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const nlohmann::json dump = nlohmann::json::parse(line);
        for (const auto& o : dump.at("objects"))
            if (o.at("path").get<std::string>() == "Player")
                ys.push_back(o.at("position").at(1).get<float>());
    }
    return ys;
}

constexpr float kStandingY = 1.0f;  // a capsule 2 high on ground whose top is at 0

TEST(Walls, PushingIntoLevelOnesWallWhileJumpingEndsOnTheGround) {
    test::TestEngine t;
    t.loadShipped(1);
    // From the start the player runs left into the wall at the level's end, then jumps against it
    // once from the ground and four times on the way down.
    std::string dumps = t.play(
        "at 2 down Canvas/Controls/Left\n"
        "at 40 click Canvas/Controls/Jump\n"
        "at 50 dump\n"
        "at 70 click Canvas/Controls/Jump\nat 80 click Canvas/Controls/Jump\n"
        "at 90 click Canvas/Controls/Jump\nat 100 click Canvas/Controls/Jump\n"
        "at 200 dump\n");
    std::vector<float> ys = playerHeights(dumps);
    ASSERT_GE(ys.size(), 2u);
    EXPECT_GT(ys[0], kStandingY + 1) << "the first jump rises along the wall";
    EXPECT_NEAR(ys[1], kStandingY, 0.05f) << "back on the ground, not held on the wall's face";
    EXPECT_LT(t.object("Player").position().x, -13.4f) << "still pressed against the wall";
}

// A cliff 8 high, past any jump, built as the level generator builds a ground block: a tagged
// collider kept clear of the sides and an untagged face without friction.
const char* kCliffScene = R"({"format": 1, "name": "cliff", "objects": [
  {"name": "Floor", "tag": "Ground", "position": [0, -5, 0], "scale": [20, 10, 4], "shape": "box",
   "collider": {"size": [0.995, 1, 1]}, "children": [{"name": "Face", "collider": {"friction": 0}}]},
  {"name": "Cliff", "tag": "Ground2", "position": [16, -1, 0], "scale": [12, 18, 4], "shape": "box",
   "collider": {"size": [0.99167, 1, 1]}, "children": [{"name": "Face", "collider": {"friction": 0}}]},
  {"name": "Player", "id": "player", "position": [6, 1.02, 0], "shape": "capsule",
   "collider": {"shape": "capsule", "radius": 0.5, "height": 2},
   "body": {"mass": 1, "friction": 0, "lockPosition": [false, false, true], "lockRotation": [true, true, true]},
   "behaviours": [{"type": "Movement", "Speed": 7, "Health": "@health", "HPP": "@plus", "GameOver": "@over"}]},
  {"name": "Health", "id": "health", "ui": {"type": "label"}},
  {"name": "Plus", "id": "plus", "ui": {"type": "label"}},
  {"name": "GameOver", "id": "over", "ui": {"type": "label"}}
]})";

TEST(Walls, JumpingAgainAndAgainAgainstAGroundBlocksFaceDoesNotClimbIt) {
    test::TestEngine t;
    t.loadSceneText(kCliffScene);
    t.frames(5);
    auto& movement = t.part<Movement>("Player");
    movement.AllowMovementt(false);
    t.frames(40);  // at the cliff's face by now
    const GameObject& player = t.object("Player");
    ASSERT_NEAR(player.position().x, 9.5f, 0.05f);

    // One jump from the floor, then a jump every few frames while in the air against the face.
    movement.Jump();
    float highest = 0;
    for (int i = 0; i < 90; ++i) {  // back on the floor after about 100 frames
        if (i % 4 == 3) movement.Jump();
        t.frames(1);
        highest = std::max(highest, player.position().y);
    }
    const float oneJump = kStandingY + 8.0f * 8.0f / (2 * 9.81f);
    EXPECT_LT(highest, oneJump + 0.1f) << "no jump off the face";
    EXPECT_GT(highest, oneJump - 0.3f) << "the jump from the floor rose freely along the face";
    t.frames(60);
    EXPECT_NEAR(player.position().y, kStandingY, 0.05f) << "slid back down to the floor";
    EXPECT_TRUE(movement.canJump);
    EXPECT_FALSE(movement.canJump2) << "the face is not ground";
}

}  // namespace
}  // namespace barrage
