// The launcher trap and the clean-up behaviours through real physics: one projectile per trigger
// entry whatever entered, and objects that remove themselves on meeting one exact tag, also when
// they fly too fast to ever overlap a thin wall in a step.
#include <gtest/gtest.h>

#include "game/register_classes.h"
#include "tests/game/hazard_support.h"

namespace barrage {
namespace {

using test::copiesNamed;
using test::expectNear;

constexpr float kStep = 0.02f;

// Sits on the trap beside hhhhh and notes every entry it hears, with the frame it came in.
class EntryLog : public Behaviour {
public:
    std::vector<std::pair<std::string, std::uint64_t>> entries;
    static void describe(ClassBuilder<EntryLog>&) {}
    void onTriggerEnter(Handle<GameObject> other) override {
        entries.emplace_back(other->name(), Time::frameCount());
    }
};

void registerWithLog(Registry& r) {
    game::registerGameClasses(r);
    r.add<EntryLog>("EntryLog");
}

// A trap volume at the origin, its launch point 4 to the left; rocks above it fall in when their
// `active` flags are switched on.
std::string trapScene(const std::string& trapFields, const std::string& launchRotation, int rocks) {
    std::string rockObjects;
    for (int i = 0; i < rocks; ++i)
        rockObjects +=
            R"(, {"name": "Rock", "active": false, "position": [)" + std::to_string(-0.6 + 0.6 * i) +
            R"(, 3, 0], "scale": [0.3, 0.3, 0.3], "shape": "sphere", "collider": {"shape": "sphere"},
          "body": {"mass": 1}})";
    return R"({"format": 1, "name": "trap",
  "physics": {"gravity": [0, -9.81, 0], "fixedStep": 0.02, "maxStepsPerFrame": 5},
  "templates": {"Dart": {"name": "Dart", "tag": "Enemy", "shape": "sphere", "scale": [0.2, 0.2, 0.2],
                         "collider": {"shape": "sphere", "trigger": true},
                         "body": {"mass": 1, "gravity": false, "ccd": true}}},
  "objects": [
    {"name": "Trap", "scale": [2, 2, 2], "collider": {"trigger": true},
     "behaviours": [{"type": "hhhhh", )" +
           trapFields + R"(}, {"type": "EntryLog"}]},
    {"name": "Launch", "id": "launch", "position": [-4, 0, 0], "rotation": )" +
           launchRotation + R"(}
    )" + rockObjects +
           R"(
  ]})";
}

const char* kTrapFields = R"("fireH": "$Dart", "trs": "@launch")";
const char* kAway = "[0, -90, 0]";   // forward along -x, away from the trap
const char* kInward = "[0, 90, 0]";  // forward along +x, into the trap

struct TrapScene {
    test::TestEngine t{registerWithLog};
    TrapScene(const std::string& fields, const char* rotation, int rocks) {
        t.loadSceneText(trapScene(fields, rotation, rocks));
        t.frames(1);
    }
    EntryLog& log() { return t.part<EntryLog>("Trap"); }
    std::size_t darts() { return copiesNamed(t, "Dart").size(); }
    void dropRocks() {
        for (GameObject* rock : copiesNamed(t, "Rock")) rock->setActive(true);
    }
};

TEST(LauncherTrap, OneEntryLaunchesOneProjectilePushedAlongTheLaunchPointForward) {
    TrapScene s(kTrapFields, kAway, 1);
    s.dropRocks();
    for (int i = 0; i < 120 && s.log().entries.empty(); ++i) s.t.frames(1, kStep);
    ASSERT_EQ(s.log().entries.size(), 1u);
    ASSERT_EQ(s.darts(), 1u);
    GameObject& dart = *copiesNamed(s.t, "Dart")[0];
    expectNear(dart.position(), {-4, 0, 0}, 1e-6f, "at the launch point");
    EXPECT_EQ(dart.rotation(), s.t.object("Launch").rotation());
    s.t.frames(1, kStep);
    // Forward (-1, 0, 0) times 300 for one step of a body of mass 1.
    expectNear(dart.getComponent<RigidBody>()->velocity(), {-300 * kStep, 0, 0}, 1e-4f, "after one step");
    s.t.frames(100, kStep);
    EXPECT_EQ(s.darts(), 1u) << "no cool-down, and no second entry either";
    EXPECT_TRUE(s.t.logLines().empty());
}

TEST(LauncherTrap, SeveralEntriesInOneStepLaunchSeveral) {
    TrapScene s(kTrapFields, kAway, 3);
    s.dropRocks();
    for (int i = 0; i < 120 && s.log().entries.empty(); ++i) s.t.frames(1);
    ASSERT_EQ(s.log().entries.size(), 3u);
    EXPECT_EQ(s.log().entries[0].second, s.log().entries[2].second) << "all in one frame";
    EXPECT_EQ(s.darts(), 3u);
}

TEST(LauncherTrap, AnEntryByItsOwnProjectileCountsLikeAnyOther) {
    TrapScene s(kTrapFields, kInward, 1);
    s.dropRocks();
    s.t.frames(240);
    int byDarts = 0;
    for (const auto& [name, frame] : s.log().entries) byDarts += name == "Dart";
    EXPECT_GE(byDarts, 3) << "each dart flies into the trap and launches the next";
    EXPECT_EQ(s.darts(), s.log().entries.size()) << "one projectile per entry";
}

struct TrapFailure {
    const char* name;
    const char* fields;
    const char* logFragment;
};

class LauncherTrapFailure : public ::testing::TestWithParam<TrapFailure> {};

TEST_P(LauncherTrapFailure, LaunchesNothing) {
    const TrapFailure& c = GetParam();
    TrapScene s(c.fields, kAway, 1);
    s.dropRocks();
    s.t.frames(120);
    EXPECT_EQ(s.log().entries.size(), 1u);
    EXPECT_EQ(s.darts(), 0u);
    EXPECT_EQ(s.t.logLines().size(), 1u);
    EXPECT_TRUE(s.t.logContains("hhhhh.onTriggerEnter")) << s.t.logLines().front().text;
    EXPECT_TRUE(s.t.logContains(c.logFragment)) << s.t.logLines().front().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LauncherTrapFailure,
    ::testing::Values(TrapFailure{"LaunchPointUnset", R"("fireH": "$Dart")", "trs is none"},
                      TrapFailure{"ProjectileUnset", R"("trs": "@launch")", "fireH is none"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// ---- Clean-up ----

struct CleanUpCase {
    const char* name;
    const char* cls;  // Destroy or Destroyball
    bool onWall;      // the wall carries the behaviour instead of the mover
    const char* wallTag;
    const char* moverTag;
    float speed;  // of the mover, toward the wall
    bool ccd;
    bool carrierGone;
};

void PrintTo(const CleanUpCase& c, std::ostream* os) { *os << c.name; }

// A small trigger body flying at a thin wall 0.1 thick.
std::string cleanUpScene(const CleanUpCase& c) {
    std::string behaviour = R"("behaviours": [{"type": ")" + std::string(c.cls) + R"("}], )";
    return R"({"format": 1, "name": "clean-up",
  "physics": {"gravity": [0, 0, 0], "fixedStep": 0.02, "maxStepsPerFrame": 5},
  "objects": [
    {"name": "Wall", "tag": ")" +
           std::string(c.wallTag) + R"(", )" + (c.onWall ? behaviour : "") +
           R"("position": [0, 0, 0], "scale": [0.1, 4, 4], "shape": "box", "collider": {}},
    {"name": "Mover", "tag": ")" +
           c.moverTag + R"(", )" + (c.onWall ? "" : behaviour) +
           R"("position": [-3.5, 0, 0], "scale": [0.2, 0.2, 0.2], "shape": "sphere",
     "collider": {"shape": "sphere", "trigger": true},
     "body": {"mass": 1, "ccd": )" +
           (c.ccd ? "true" : "false") + R"(, "velocity": [)" + std::to_string(c.speed) +
           R"(, 0, 0]}}
  ]})";
}

class CleanUp : public ::testing::TestWithParam<CleanUpCase> {};

TEST_P(CleanUp, RemovesItsObjectOnlyOnItsExactTag) {
    const CleanUpCase& c = GetParam();
    test::TestEngine t;
    t.loadSceneText(cleanUpScene(c));
    t.frames(60, kStep);  // the mover is well past the wall by then
    const char* carrier = c.onWall ? "Wall" : "Mover";
    const char* other = c.onWall ? "Mover" : "Wall";
    EXPECT_EQ(t.find(carrier).isNone(), c.carrierGone);
    EXPECT_TRUE(t.find(other).alive()) << "the other object stays";
    if (t.find("Mover").alive()) {
        EXPECT_GT(t.object("Mover").position().x, 0) << "a trigger flies on";
    }
    EXPECT_TRUE(t.logLines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CleanUp,
    ::testing::Values(
        CleanUpCase{"DestroyMeetsFinish", "Destroy", false, "Finish", "Enemy", 10, true, true},
        CleanUpCase{"DestroyMeetsEnemy", "Destroy", false, "Enemy", "Enemy", 10, true, false},
        CleanUpCase{"DestroyMeetsLowerCaseFinish", "Destroy", false, "finish", "Enemy", 10, true, false},
        CleanUpCase{"DestroyballMeetsEnemy", "Destroyball", false, "Enemy", "", 10, true, true},
        CleanUpCase{"DestroyballMeetsFinish", "Destroyball", false, "Finish", "", 10, true, false},
        CleanUpCase{"DestroyballMeetsEnemyWithASpace", "Destroyball", false, "Enemy ", "", 10, true, false},
        // A catch wall that gives way to the first projectile.
        CleanUpCase{"FinishWallWithDestroyballMeetsEnemy", "Destroyball", true, "Finish", "Enemy", 10, true,
                    true},
        CleanUpCase{"FinishWallWithDestroyballMeetsFinish", "Destroyball", true, "Finish", "Finish", 10, true,
                    false},
        // Three units a step never overlaps a wall 0.1 thick: the sweep still sees it.
        CleanUpCase{"FastProjectileMeetsThinFinishWall", "Destroy", false, "Finish", "Enemy", 150, true,
                    true},
        CleanUpCase{"FastProjectileWithoutCcdMissesIt", "Destroy", false, "Finish", "Enemy", 150, false,
                    false}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace barrage
