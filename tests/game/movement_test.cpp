// The player body in small scenes: trigger entries, the health stages of the every-frame step, and
// moving and jumping through real physics.
#include <gtest/gtest.h>

#include <limits>

#include "game/player/movement.h"
#include "game/register_classes.h"
#include "tests/support/test_support.h"

namespace barrage {

using namespace barrage::game;
namespace {

// The lowest 32-bit value, -2147483648. The last two rows of the trigger table start at or just
// above it, where a plain subtraction would overflow.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
// These repeat the "Speed": 6 and "jump": 7 written in kPlayerScene. Change both places together,
// or the velocity checks compare against the wrong numbers.
constexpr float kSpeed = 6, kJump = 7;

// A floor, the player with its labels and shield, one trigger volume per tag along the floor, and
// pads far off: a "Ground3" pad and two touching "Ground" pads. Nothing locks z, so only the body's
// own writes keep z at 0.
const char* kPlayerScene = R"({"format": 1, "name": "player", "objects": [
  {"name": "Floor", "tag": "Ground", "position": [25, -0.5, 0], "scale": [80, 1, 4], "shape": "box", "collider": {}},
  {"name": "Enemy", "tag": "Enemy", "position": [10, 1, 0], "scale": [2, 2, 2], "collider": {"trigger": true}},
  {"name": "Win", "tag": "Win", "position": [20, 1, 0], "scale": [2, 2, 2], "collider": {"trigger": true}},
  {"name": "Boom", "tag": "boom", "position": [30, 1, 0], "scale": [2, 2, 2], "collider": {"trigger": true}},
  {"name": "Plain", "position": [40, 1, 0], "scale": [2, 2, 2], "collider": {"trigger": true}},
  {"name": "Help", "tag": "Help", "position": [50, 1, 0], "scale": [2, 2, 2], "collider": {"trigger": true}},
  {"name": "Ground3 pad", "tag": "Ground3", "position": [92, -0.5, 0], "scale": [4, 1, 4], "shape": "box", "collider": {}},
  {"name": "Pad A", "tag": "Ground", "position": [101, -0.5, 0], "scale": [2, 1, 4], "shape": "box", "collider": {}},
  {"name": "Pad B", "tag": "Ground", "position": [106, -0.5, 0], "scale": [8, 1, 4], "shape": "box", "collider": {}},
  {"name": "Player", "id": "player", "position": [0, 1.02, 0], "shape": "capsule", "color": [0.2, 0.4, 0.9],
   "collider": {"shape": "capsule"},
   "body": {"mass": 1, "friction": 0, "lockRotation": [true, true, true]},
   "behaviours": [{"type": "Movement", "Speed": 6, "jump": 7, "Health": "@health", "HPP": "@plus",
                   "GameOver": "@over", "AM": "@shield"}]},
  {"name": "Watch", "behaviours": [{"type": "Watcher", "target": "@player"}]},
  {"name": "Shield", "id": "shield", "position": [0, 3, 0], "shape": "sphere"},
  {"name": "Health", "id": "health", "ui": {"type": "label"}},
  {"name": "Plus", "id": "plus", "ui": {"type": "label"}},
  {"name": "GameOver", "id": "over", "ui": {"type": "label"}}
]})";

using Watcher = test::VelocityWatcher;

// The scene text names "Watcher", which is a test class and not one of the game's, so it has to be
// registered next to the game classes before the text is loaded.
void registerMovementWatcher(Registry& r) {
    game::registerGameClasses(r);
    r.add<Watcher>("Watcher");
}

// One engine per test with the player scene loaded and its first frame run. Tests set their state
// after construction, because the body's start undoes controls given before it.
struct PlayerScene {
    test::TestEngine t{registerMovementWatcher};
    PlayerScene() {
        t.loadSceneText(kPlayerScene);
        t.frames(1);  // start has run
    }
    Movement& body() { return t.part<Movement>("Player"); }
    // Keeps the last velocity seen on the player, so a test can still read it after a frame that
    // removed the player and its body.
    Watcher& watcher() { return t.part<Watcher>("Watch"); }
    RigidBody& rb() { return t.part<RigidBody>("Player"); }
    GameObject& player() { return t.object("Player"); }
    std::string text(const std::string& label) { return t.part<Label>(label).text(); }
    // True once nothing is found at the path any more. A destroyed object still counts as present
    // until the end of the frame in which it was destroyed.
    bool gone(const std::string& path) { return t.find(path).isNone(); }
    // Spending the bonus removes the label component, not the object it sits on.
    bool labelGone(const std::string& path) { return t.object(path).getComponent<Label>().isNone(); }
    // Frames until the body rests on whatever is under it.
    void settle() { t.frames(40); }
};

// ---- Trigger entry ----

struct TriggerCase {
    const char* name;
    const char* volume;  // the object entered; its tag is the one that counts
    // The counter and the health are set to the first pair just before the entry, and the second
    // pair is expected after it.
    std::int32_t add, ph;
    std::int32_t addAfter, phAfter;
    // Whether the "Plus" label component and the "Shield" object are expected to be gone
    // afterwards.
    bool hppGone, amGone;
    const char* logLine;
    bool throughPhysics;  // walk the body into the volume instead of calling the hook
};

// GoogleTest finds this overload by the argument's type and prints the row's name in failure
// messages instead of the struct's raw bytes.
void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }

class MovementTriggerEntry : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(MovementTriggerEntry, SpendsTheCounterThenHealthInItsFiveSteps) {
    const TriggerCase& c = GetParam();
    PlayerScene s;
    // The counter is static while health belongs to the one body, so both are set here for each
    // row instead of relying on what an earlier row left.
    Movement::add = c.add;
    s.body().PH = c.ph;
    if (c.throughPhysics) {
        // Placing the body at the volume's centre lets the physics report the overlap itself. The
        // loop ends as soon as the expected line is logged. If it never comes, ten frames pass and
        // the checks below fail.
        s.player().setPosition(s.t.object(c.volume).position());
        for (int i = 0; i < 10 && s.t.logCount(c.logLine) == 0; ++i) s.t.frames(1);
    } else {
        // Low health makes the every-frame step spend AM too: keep it out of the picture.
        s.player().setActive(false);
        // A direct call reaches the hook even though the object is inactive. Only the engine's own
        // per-frame calls are held back.
        s.body().onTriggerEnter(s.t.find(c.volume));
        s.t.frames(1);  // destroy requests take effect at the end of the frame
    }
    EXPECT_EQ(Movement::add, c.addAfter);
    EXPECT_EQ(s.body().PH, c.phAfter);
    EXPECT_EQ(s.labelGone("Plus"), c.hppGone);
    EXPECT_EQ(s.gone("Shield"), c.amGone);
    EXPECT_EQ(s.t.logCount(c.logLine), 1u);
    EXPECT_EQ(s.t.logLines().size(), 1u) << "one log line per entry, nothing else";
}

// To trace a row, take BoomAtMinus1: the counter goes from -1 to -1 - 10 = -11, and health loses 1
// for the negative counter and 10 for the boom, 3 - 11 = -8. BoomAt11 ends with 11 - 10 = 1 still
// in the counter, so health stays 3. The four rows that go through physics all end at health 3, so
// the every-frame step, which runs in them, has no low health to react to.
INSTANTIATE_TEST_SUITE_P(
    Table, MovementTriggerEntry,
    ::testing::Values(TriggerCase{"EnemyAt0", "Enemy", 0, 3, -1, 2, true, false, "Health :2", false},
                      TriggerCase{"EnemyAt2", "Enemy", 2, 3, 1, 3, false, false, "Health :3", true},
                      TriggerCase{"EnemyAtMinus1", "Enemy", -1, 3, -2, 2, true, false, "Health :2", false},
                      TriggerCase{"UntaggedAtMinus1", "Plain", -1, 3, -1, 2, true, false, "Health :2", false},
                      TriggerCase{"OtherTagAtMinus1", "Help", -1, 3, -1, 2, true, false, "Health :2", false},
                      TriggerCase{"OtherTagAt0", "Help", 0, 3, 0, 3, false, false, "Health :3", true},
                      TriggerCase{"WinAtMinus1", "Win", -1, 3, -1, 3, true, true, "Health :3", false},
                      TriggerCase{"WinAt0", "Win", 0, 3, 0, 3, false, true, "Health :3", true},
                      TriggerCase{"WinAt0Health1", "Win", 0, 1, 0, 2, false, true, "Health :2", false},
                      TriggerCase{"BoomAt10", "Boom", 10, 3, 0, -7, true, false, "Health :-7", false},
                      TriggerCase{"BoomAt11", "Boom", 11, 3, 1, 3, false, false, "Health :3", true},
                      TriggerCase{"BoomAtMinus1", "Boom", -1, 3, -11, -8, true, false, "Health :-8", false},
                      // Saturating instead of wrapping round to large positive values.
                      TriggerCase{"EnemyAtTheLowestBound", "Enemy", kMin, kMin, kMin, kMin, true, false,
                                  "Health :-2147483648", false},
                      TriggerCase{"BoomNearTheLowestBound", "Boom", kMin + 5, kMin + 3, kMin, kMin, true,
                                  false, "Health :-2147483648", false}),
    [](const auto& instance) { return std::string(instance.param.name); });

// ---- Every-frame stages ----

TEST(MovementStages, YellowAtTwoRedAtOneAndNothingComesBackWhenHealthRises) {
    PlayerScene s;
    Color start = s.t.part<Renderer>("Player").color();
    s.t.frames(1);
    EXPECT_EQ(s.t.part<Renderer>("Player").color(), start);
    EXPECT_FALSE(s.gone("Shield"));
    EXPECT_EQ(s.text("Health"), "Health :3");
    EXPECT_EQ(s.text("Plus"), "Plus :0");

    // Health is written directly, with no trigger entry, so whatever changes in the next frame is
    // the work of the every-frame step alone.
    s.body().PH = 2;
    s.t.frames(1);
    EXPECT_EQ(s.t.part<Renderer>("Player").color(), Color::yellow());
    EXPECT_TRUE(s.gone("Shield"));
    EXPECT_EQ(s.text("Health"), "Health :2");

    s.body().PH = 3;
    s.t.frames(1);
    EXPECT_EQ(s.t.part<Renderer>("Player").color(), Color::yellow());
    EXPECT_TRUE(s.gone("Shield"));

    // A negative counter set here costs no health by itself: the frame only shows it as "Plus
    // :-1". Health is lost on a trigger entry.
    s.body().PH = 1;
    Movement::add = -1;
    s.t.frames(1);
    EXPECT_EQ(s.t.part<Renderer>("Player").color(), Color::red());
    EXPECT_EQ(s.text("Plus"), "Plus :-1");

    s.body().PH = 3;
    s.t.frames(1);
    EXPECT_EQ(s.t.part<Renderer>("Player").color(), Color::red());
    EXPECT_EQ(s.text("Health"), "Health :3");
    EXPECT_EQ(s.t.logCount("GameOver"), 0u);
}

TEST(MovementStages, DeathLogsOnceSetsTheLabelsWritesTheVelocityAndRemovesThePlayerAtTheFrameEnd) {
    PlayerScene s;
    s.settle();
    s.body().AllowMovementt(false);
    // Health drops from 3 to -7 in one go, as a boom can make it, so the stages at 2 and 1 are
    // never seen. The shield must still be gone at the end.
    s.body().PH = -7;
    Movement::add = -4;
    s.t.frames(1);
    EXPECT_EQ(s.t.logCount("GameOver"), 1u);
    EXPECT_EQ(s.text("GameOver"), "GameOver");
    EXPECT_EQ(s.text("Health"), "Health :-7");
    EXPECT_EQ(s.text("Plus"), "Plus :-4");
    // Read through the watcher, since the player no longer exists once the frame is over. The
    // labels above are separate objects and outlive it.
    EXPECT_FLOAT_EQ(s.watcher().lastVelocity.x, kSpeed) << "the moving step still ran in that frame";
    EXPECT_TRUE(s.gone("Player"));
    EXPECT_TRUE(s.gone("Shield"));

    // More frames after the death would show a second "GameOver" line if the step kept running.
    s.t.frames(5);
    EXPECT_EQ(s.t.logCount("GameOver"), 1u);
    EXPECT_EQ(s.t.logLines().size(), 1u);
}

TEST(MovementStages, ASpentBonusLabelIsSkippedAndTheStepStillMoves) {
    PlayerScene s;
    s.settle();
    s.body().AllowMovementt(true);
    s.body().onTriggerEnter(s.t.find("Enemy"));  // from 0: the label goes, health 2
    // Two frames are needed: the label is removed only at the end of the first, so the second is
    // the first one whose step runs without it.
    s.t.frames(2);
    ASSERT_TRUE(s.labelGone("Plus"));
    EXPECT_EQ(s.text("Health"), "Health :2");
    EXPECT_FLOAT_EQ(s.rb().velocity().x, -kSpeed);
    EXPECT_FALSE(s.t.logContains("is none")) << "a label spent by a hazard is no error";
}

// This label was never assigned, unlike the spent one in the test before. Here the step logs an
// error and gives up, while a spent label is passed over silently.
TEST(MovementStages, AnUnsetLabelStopsTheStepBeforeItMoves) {
    test::TestEngine t;
    t.loadSceneText(R"({"format": 1, "name": "bare", "objects": [
      {"name": "Player", "shape": "box", "collider": {}, "body": {"mass": 1, "gravity": false},
       "behaviours": [{"type": "Movement"}]}]})");
    t.frames(1);
    // Given after the first frame, because start would undo it. Without a requested movement, the
    // zero velocity below would prove nothing.
    t.part<Movement>("Player").AllowMovementt(false);
    t.frames(1);
    EXPECT_TRUE(t.logContains("Movement.update: Health is none"));
    EXPECT_FLOAT_EQ(t.part<RigidBody>("Player").velocity().x, 0) << "stopped before HandleMoving";
}

// ---- Moving and jumping through physics ----

TEST(MovementPhysics, StandsUntilAControlThenMovesAtSpeedWithZAlwaysZero) {
    PlayerScene s;
    s.player().setPosition({0, 3, 0});
    // Sideways speed that no control asked for, on both x and z. The step writes exact zeros over
    // it and leaves y to gravity, hence the exact comparisons.
    s.rb().setVelocity({4, 0, 3});
    s.t.frames(1);
    EXPECT_EQ(s.rb().velocity().x, 0);
    EXPECT_EQ(s.rb().velocity().z, 0);
    EXPECT_LT(s.rb().velocity().y, 0) << "gravity still acts on y";
    // Later positions are compared with this one and not with 0, since the old velocity may have
    // carried the body a little before it was cleared.
    Vec3 stopped = s.player().position();  // one physics step of the old velocity at most
    s.settle();
    EXPECT_NEAR(s.player().position().x, stopped.x, 1e-4);
    EXPECT_NEAR(s.player().position().z, stopped.z, 1e-4);
    EXPECT_NEAR(s.player().position().y, 1, 0.05) << "resting on the floor";

    s.body().AllowMovementt(false);
    float x0 = s.player().position().x;
    EXPECT_EQ(s.rb().velocity().x, 0) << "a control takes effect at the next every-frame step";
    s.t.frames(1);
    EXPECT_FLOAT_EQ(s.rb().velocity().x, kSpeed);
    EXPECT_EQ(s.rb().velocity().z, 0);
    s.t.frames(30);
    // 6 units per second for half a second is 3 units. x0 was read before the control's first
    // frame, so 31 frames count, and the tolerance of 0.3 takes that in.
    EXPECT_NEAR(s.player().position().x - x0, kSpeed * 0.5f, 0.3f) << "about half a second to the right";

    s.body().AllowMovementt(true);
    s.t.frames(1);
    EXPECT_FLOAT_EQ(s.rb().velocity().x, -kSpeed);
    s.body().dontAllowMovement();
    s.t.frames(1);
    EXPECT_EQ(s.rb().velocity().x, 0);
    EXPECT_EQ(s.rb().velocity().z, 0);
    EXPECT_NEAR(s.player().position().z, stopped.z, 1e-4);
}

TEST(MovementPhysics, ASidewaysPushLastsOnlyUntilTheNextFrameStep) {
    PlayerScene s;
    s.settle();
    Vec3 before = s.player().position();
    s.rb().addForce({400, 0, 300});  // 8 and 6 units per second over one physics step
    s.t.frames(1);
    Vec3 pushed = s.player().position();
    // 8 units per second over a step of 0.02 is 0.16 units. Physics moves the body before the
    // every-frame step clears its velocity, so the position changes although the velocity reads 0
    // at the end of the frame.
    EXPECT_GT(pushed.x - before.x, 0.1f) << "the push moved the body in the step";
    EXPECT_EQ(s.rb().velocity().x, 0);
    EXPECT_EQ(s.rb().velocity().z, 0);
    s.t.frames(20);
    EXPECT_NEAR(s.player().position().x, pushed.x, 1e-3);
    EXPECT_NEAR(s.player().position().z, pushed.z, 1e-3);
}

TEST(MovementPhysics, JumpsOnlyWhileAGroundFlagHolds) {
    PlayerScene s;
    s.settle();
    ASSERT_TRUE(s.body().canJump);
    s.body().AllowMovementt(false);
    s.t.frames(1);
    s.body().Jump();
    EXPECT_FLOAT_EQ(s.rb().velocity().y, kJump) << "written at once";
    EXPECT_FLOAT_EQ(s.rb().velocity().x, kSpeed) << "x kept";

    s.t.frames(15);  // well up in the air
    ASSERT_FALSE(s.body().canJump);
    // No frame runs between this reading and the check, so gravity cannot change y, and any
    // difference would come from Jump.
    float vy = s.rb().velocity().y;
    s.body().Jump();
    EXPECT_EQ(s.rb().velocity().y, vy) << "no jump in mid-air";

    // A "Ground3" contact alone allows no jump.
    s.body().dontAllowMovement();
    // Clears what is left of the jump, so the body drops straight onto the pad, which spans x from
    // 90 to 94 with its top at 0.
    s.rb().setVelocity({0, 0, 0});
    s.player().setPosition({92, 1.2f, 0});
    s.settle();
    ASSERT_TRUE(s.body().canJump3);
    // With the other two flags off, the refused jump below can only be put down to the "Ground3"
    // contact not being enough.
    ASSERT_FALSE(s.body().canJump);
    ASSERT_FALSE(s.body().canJump2);
    vy = s.rb().velocity().y;
    s.body().Jump();
    EXPECT_EQ(s.rb().velocity().y, vy);
}

TEST(MovementPhysics, LeavingOneOfTwoGroundObjectsClearsTheFlagThoughTheOtherIsStillTouched) {
    PlayerScene s;
    // Pad A spans x from 100 to 102 and Pad B from 102 to 110, with level tops, so the body rests
    // on both at once.
    s.player().setPosition({102, 1.2f, 0});  // on the joint of Pad A and Pad B
    s.settle();
    ASSERT_TRUE(s.body().canJump);
    s.body().AllowMovementt(false);
    // Moves right until the contact with Pad A ends and clears the flag. Even all 60 frames, about
    // 6 units, would only reach x 108, still on Pad B.
    for (int i = 0; i < 60 && s.body().canJump; ++i) s.t.frames(1);
    ASSERT_FALSE(s.body().canJump) << "the contact with Pad A never ended";
    s.body().dontAllowMovement();
    s.settle();
    EXPECT_GT(s.player().position().x, 102.f);
    EXPECT_LT(s.player().position().x, 110.f) << "still standing on Pad B";
    EXPECT_NEAR(s.player().position().y, 1, 0.05);
    float vy = s.rb().velocity().y;
    // The contact with Pad B began before the flag was cleared and never ended, so nothing has set
    // the flag again.
    s.body().Jump();
    EXPECT_EQ(s.rb().velocity().y, vy) << "no jump until a new ground contact begins";
}

TEST(MovementControls, TheShippedButtonsSteerWhileHeldAndStopOnRelease) {
    test::TestEngine t;
    t.loadShipped(1);
    // The shipped level has its own speed, so the checks read body.Speed and not kSpeed.
    auto& body = t.part<Movement>("Player");
    auto vx = [&] { return t.part<RigidBody>("Player").velocity().x; };
    t.frames(1);  // a press before the body's start would be undone by it
    // The script's numbers are frame numbers counted from 0, and must follow on from the frames
    // already run: frame 0 above, 1 here, 2 to 6 in the held stretch, then 7, 8 and 9.
    t.play("at 1 down Canvas/Controls/Left\n");
    EXPECT_FLOAT_EQ(vx(), -body.Speed);
    t.frames(5);
    EXPECT_FLOAT_EQ(vx(), -body.Speed) << "held down";
    t.play("at 7 up Canvas/Controls/Left\n");
    EXPECT_EQ(vx(), 0);
    t.play("at 8 down Canvas/Controls/Right\n");
    EXPECT_FLOAT_EQ(vx(), body.Speed);
    t.play("at 9 up Canvas/Controls/Right\n");
    EXPECT_EQ(vx(), 0);
    // Release has to leave the body in its standing state, not merely at zero speed for one frame.
    EXPECT_TRUE(body.dontmove);
}

}  // namespace
}  // namespace barrage
