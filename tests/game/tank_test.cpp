// The tank through real physics and the real frame: it drives at its speed per second of game time,
// turns back when something stops it, and stands still while the level is frozen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

// A frictionless floor between two walls; the tank starts at rest in the middle, 8 units from
// each wall's face.
std::string patrolScene(float speed = 5) {
    return R"({"format": 1, "name": "patrol", "objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "scale": [40, 1, 4], "shape": "box",
   "collider": {}, "body": {"kinematic": true, "friction": 0}},
  {"name": "Left wall", "position": [-9, 1, 0], "scale": [1, 4, 4], "shape": "box", "collider": {}},
  {"name": "Right wall", "position": [9, 1, 0], "scale": [1, 4, 4], "shape": "box", "collider": {}},
  {"name": "Tank", "position": [0, 0.5, 0], "shape": "box", "collider": {},
   "body": {"mass": 2, "friction": 0, "lockPosition": [false, false, true], "lockRotation": [true, true, true]},
   "behaviours": [{"type": "Tank", "Speed": )" +
           std::to_string(speed) + R"(}]}
]})";
}

struct Patrol {
    test::TestEngine t;
    explicit Patrol(float speed = 5) { t.loadSceneText(patrolScene(speed)); }
    float x() { return t.object("Tank").position().x; }
    float vx() { return t.part<RigidBody>("Tank").velocity().x; }
};

TEST(Tank, AtRestOnItsFirstFrameItTurnsAtOnceAndFirstMovesTowardNegativeX) {
    Patrol p;
    const float x0 = p.x();
    p.t.frames(1);
    EXPECT_FLOAT_EQ(p.vx(), -5);
    p.t.frames(30);
    EXPECT_LT(p.x(), x0 - 2);
    EXPECT_FLOAT_EQ(p.vx(), -5);
    EXPECT_FLOAT_EQ(p.t.object("Tank").position().z, 0);
    EXPECT_TRUE(p.t.logLines().empty());
}

TEST(Tank, TurnsBackAtEachWallAndPatrolsBetweenThem) {
    Patrol p;
    float lowest = p.x(), highest = p.x();
    int turns = 0;
    float last = 0;
    // 8 units to the left wall (1.6 s at 5 units a second), 16 across, 16 back (8 s in all).
    for (int frame = 0; frame < 60 * 9; ++frame) {
        p.t.frames(1);
        const float v = p.vx();
        if (last != 0 && (v > 0) != (last > 0)) ++turns;
        last = v;
        lowest = std::min(lowest, p.x());
        highest = std::max(highest, p.x());
    }
    EXPECT_EQ(turns, 3);
    // The faces are at -8.5 and 8.5 and the tank is 1 wide: it reached both (contacts show one
    // step late, so it may dig in by a step's travel).
    EXPECT_NEAR(lowest, -8, 0.15);
    EXPECT_NEAR(highest, 8, 0.15);
    EXPECT_GT(p.vx(), 0) << "on its way back from the left wall";
}

// The body's x velocity as the tank finds it on its first frame (from the scene data: no gravity,
// nothing touching, so the physics keeps it), and whether the tank turns.
struct BoundCase {
    float vx;
    bool turns;
};

class TankBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(TankBound, TheBoundBelongsToTheStoppedSide) {
    const BoundCase& c = GetParam();
    test::TestEngine t;
    t.loadSceneText(R"({"format": 1, "name": "bound", "physics": {"gravity": [0, 0, 0]}, "objects": [
  {"name": "Tank", "shape": "box", "collider": {}, "body": {"velocity": [)" +
                    std::to_string(c.vx) + R"(, 0, 0]}, "behaviours": [{"type": "Tank"}]}]})");
    EXPECT_FLOAT_EQ(t.part<RigidBody>("Tank").velocity().x, c.vx) << "the scene's start velocity";
    t.frames(1);
    EXPECT_FLOAT_EQ(t.part<RigidBody>("Tank").velocity().x, c.turns ? -5 : 5);
}

INSTANTIATE_TEST_SUITE_P(Table, TankBound,
                         ::testing::Values(BoundCase{0, true}, BoundCase{0.01f, true},
                                           BoundCase{-0.01f, true}, BoundCase{0.0101f, false},
                                           BoundCase{-0.0101f, false}, BoundCase{3, false}));

struct RateCase {
    int framesPerSecond;
    float speed;
};

class TankFrameRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(TankFrameRate, CoversSpeedUnitsPerSecondOfGameTime) {
    const RateCase& c = GetParam();
    Patrol p(c.speed);
    const float x0 = p.x();
    const float dt = 1.0f / float(c.framesPerSecond);
    // One second of game time, short of the wall.
    p.t.frames(c.framesPerSecond, dt);
    // Steps are 0.02 s: one step more or less than fits the second.
    EXPECT_NEAR(x0 - p.x(), c.speed, c.speed * 0.021f);
    EXPECT_FLOAT_EQ(p.vx(), -c.speed);
}

INSTANTIATE_TEST_SUITE_P(Table, TankFrameRate,
                         ::testing::Values(RateCase{30, 5}, RateCase{60, 5}, RateCase{144, 5},
                                           RateCase{144, 2}, RateCase{30, 2}),
                         [](const auto& instance) {
                             return std::to_string(instance.param.framesPerSecond) + "fps_speed" +
                                    std::to_string(int(instance.param.speed));
                         });

class TankFrozen : public ::testing::TestWithParam<int> {};

TEST_P(TankFrozen, StandsStillAndKeepsItsDirectionHoweverManyFramesTheFreezeLasts) {
    Patrol p;
    p.t.frames(20);
    ASSERT_FLOAT_EQ(p.vx(), -5);
    Time::setScale(0);
    const float frozenAt = p.x();
    for (int i = 0; i < GetParam(); ++i) {
        p.t.frames(1);
        EXPECT_FLOAT_EQ(p.x(), frozenAt);
        EXPECT_FLOAT_EQ(p.vx(), -5) << "kept for when time runs again";
    }
    Time::setScale(1);
    p.t.frames(12);
    EXPECT_LT(p.x(), frozenAt - 0.5f) << "goes on the way it went";
    EXPECT_FLOAT_EQ(p.vx(), -5);
}

INSTANTIATE_TEST_SUITE_P(FrozenFrames, TankFrozen, ::testing::Values(1, 2, 7));

TEST(Tank, WithoutABodyItStopsAtItsFirstVelocityReadEachFrame) {
    test::TestEngine t;
    t.loadSceneText(R"({"format": 1, "name": "no body", "objects": [
  {"name": "Tank", "position": [1, 2, 0], "behaviours": [{"type": "Tank"}]}]})");
    t.frames(3);
    EXPECT_EQ(t.logCount("Tank.update: RG is none (expected a physics body)"), 3u);
    EXPECT_FLOAT_EQ(t.object("Tank").position().x, 1);
}

}  // namespace
}  // namespace barrage
