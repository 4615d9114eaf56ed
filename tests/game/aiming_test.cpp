// The aiming behaviours keep facing their target every frame, world up kept, also while time is
// frozen; with no target they leave the rotation alone and say nothing.
#include <gtest/gtest.h>

#include "tests/game/hazard_support.h"

namespace barrage {
namespace {

using test::expectNear;

// The two classes name their target field differently, so the field travels with the class into
// the scene text.
struct Aimer {
    const char* cls;
    const char* field;
};

// GoogleTest finds this by argument type, so it has to stay in Aimer's namespace. Failures then
// show the class name.
void PrintTo(const Aimer& a, std::ostream* os) { *os << a.cls; }

// The target is pasted in as JSON, so a reference brings its own quotes and null has none. The
// turret starts with a roll of 30 degrees, which the upright check needs to see removed.
std::string aimScene(const Aimer& a, const std::string& target) {
    return R"({"format": 1, "name": "aim", "objects": [
  {"name": "Target", "id": "target", "position": [6, 4, 5], "shape": "sphere"},
  {"name": "Turret", "position": [1, 1, 0], "rotation": [10, 20, 30],
   "behaviours": [{"type": ")" +
           std::string(a.cls) + R"(", ")" + a.field + R"(": )" + target + R"(}]}
]})";
}

// A level right axis alone would also pass upside down, hence the second check on up. The target
// must not stand at the turret's own position, which gives no direction.
void expectFacing(GameObject& self, Vec3 target) {
    Vec3 toTarget = normalized(target - self.position());
    expectNear(self.forward(), toTarget, 1e-5f, "forward points at the target");
    EXPECT_NEAR(self.right().y, 0, 1e-5f) << "no roll: world up kept";
    EXPECT_GT(self.up().y, 0) << "upright";
}

class Aiming : public ::testing::TestWithParam<Aimer> {};

TEST_P(Aiming, FacesTheTargetEveryFrameAlsoWhileTimeIsFrozen) {
    test::TestEngine t;
    t.loadSceneText(aimScene(GetParam(), R"("@target")"));
    t.frames(1);
    GameObject& turret = t.object("Turret");
    const Vec3 at = turret.position();
    expectFacing(turret, {6, 4, 5});

    Time::setScale(0);
    // From the turret at (1, 1, 0) the direction changes from (5, 3, 5) to (-5, -3, 3), so a
    // rotation left over from the first frame cannot pass.
    t.object("Target").setPosition({-4, -2, 3});
    t.frames(1);
    expectFacing(turret, {-4, -2, 3});
    EXPECT_EQ(turret.position(), at) << "turns in place";
    // The scale is static, not part of this engine object, so it is put back.
    Time::setScale(1);
    EXPECT_TRUE(t.logLines().empty());
}

struct NoTarget {
    const char* name;
    const char* target;
    bool destroyAfterFirstFrame;
};

class AimingWithoutTarget : public ::testing::TestWithParam<std::tuple<Aimer, NoTarget>> {};

TEST_P(AimingWithoutTarget, KeepsTheRotationAndReportsNothing) {
    const auto& [aimer, c] = GetParam();
    test::TestEngine t;
    t.loadSceneText(aimScene(aimer, c.target));
    t.frames(1);
    // The first frame turns the turret to the live target; the next lets the target go. The
    // rotation to keep is read only after that.
    if (c.destroyAfterFirstFrame) {
        Objects::destroy(t.find("Target"));
        t.frames(1);
    }
    GameObject& turret = t.object("Turret");
    const Quat before = turret.rotation();
    t.frames(30);
    EXPECT_EQ(turret.rotation(), before);
    // The message is built only on failure, when the log does have a first line.
    EXPECT_TRUE(t.logLines().empty()) << t.logLines().front().text;
}

INSTANTIATE_TEST_SUITE_P(Classes, Aiming,
                         ::testing::Values(Aimer{"Cannontreger", "treget"}, Aimer{"Look", "game"}),
                         [](const auto& instance) { return std::string(instance.param.cls); });

// Two classes by two ways of having no target give four tests.
INSTANTIATE_TEST_SUITE_P(Cases, AimingWithoutTarget,
                         ::testing::Combine(::testing::Values(Aimer{"Cannontreger", "treget"},
                                                              Aimer{"Look", "game"}),
                                            ::testing::Values(NoTarget{"Unset", "null", false},
                                                              NoTarget{"Destroyed", R"("@target")", true})),
                         [](const auto& instance) {
                             // Gives names such as CannontregerUnset. They must be unique and free
                             // of spaces and punctuation.
                             return std::string(std::get<0>(instance.param).cls) +
                                    std::get<1>(instance.param).name;
                         });

}  // namespace
}  // namespace barrage
