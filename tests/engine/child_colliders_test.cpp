// Objects built from parts collide where they are drawn: the colliders and triggers under a parent
// follow it when a behaviour moves it and when physics moves its body, down the whole chain and in
// spawned copies of templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

// Counts what reaches its object.
class Hits : public Behaviour {
public:
    std::int32_t triggers = 0, contacts = 0;
    std::vector<std::string> met;
    static void describe(ClassBuilder<Hits>&) {}
    void onTriggerEnter(Handle<GameObject> other) override {
        ++triggers;
        met.push_back(other->name());
    }
    void onContactBegin(Handle<GameObject> other) override {
        ++contacts;
        met.push_back(other->name());
    }
};

// Drives its object to `to` at 5 units a second and turns it a quarter about y on the first frame.
class Drive : public Behaviour {
public:
    Vec3 to{};
    static void describe(ClassBuilder<Drive>& c) { c.field("to", &Drive::to); }
    void update() override {
        GameObject& o = object();
        if (!turned_) o.setRotation(Quat::fromEulerDegrees({0, 90, 0}));
        turned_ = true;
        Vec3 left = to - o.position();
        float step = 5 * Time::deltaTime();
        o.setPosition(left.length() <= step ? to : o.position() + left * (step / left.length()));
    }

private:
    bool turned_ = false;
};

// Holds the template the test spawns from.
class Factory : public Behaviour {
public:
    Handle<GameObject> tank;
    static void describe(ClassBuilder<Factory>& c) { c.field("tank", &Factory::tank); }
};

void registerClasses(Registry& r) {
    r.add<Hits>("Hits");
    r.add<Drive>("Drive");
    r.add<Factory>("Factory");
}

enum class Mover { Behaviour, KinematicBody, Physics };

struct ChildCase {
    const char* name;
    Mover mover;
    bool trigger;  // the part is a trigger (else solid)
    bool deep;     // the part is a grandchild, under a turret
    bool spawned;  // the tank is a spawned copy of a template
};

// A tank: its hull, a skirt and an aura overlapping the hull (its own parts must leave it alone), and
// the part a ball is dropped on, 3 units to the side of the hull and clear of the ground.
std::string tankJson(const ChildCase& c) {
    std::string part = std::string(R"({"name": "Part", "position": [)") + (c.deep ? "2" : "3") +
                       R"(, 0.5, 0], "shape": "box", "collider": {"trigger": )" +
                       (c.trigger ? "true" : "false") + R"(}, "behaviours": [{"type": "Hits"}]})";
    if (c.deep) part = R"({"name": "Turret", "position": [1, 0, 0], "children": [)" + part + "]}";
    std::string tank = R"({"name": "Tank", "shape": "box", "collider": {}, )";
    switch (c.mover) {
        case Mover::Behaviour:
            tank += R"("position": [0, 0.5, 0], "behaviours": [{"type": "Drive", "to": [10, 0.5, 0]}], )";
            break;
        case Mover::KinematicBody:
            tank += R"("position": [0, 0.5, 0], "body": {"kinematic": true},
                       "behaviours": [{"type": "Drive", "to": [10, 0.5, 0]}], )";
            break;
        case Mover::Physics:
            tank += R"("position": [0, 6, 0],
                       "body": {"mass": 5, "velocity": [3, 0, 0], "lockRotation": [true, true, true]}, )";
            break;
    }
    return tank + R"("children": [
        {"name": "Skirt", "position": [0, -0.3, 0], "scale": [1.4, 0.4, 1.4], "collider": {}},
        {"name": "Aura", "position": [0, 0.2, 0], "scale": [2, 0.4, 2], "collider": {"trigger": true}, "behaviours": [{"type": "Hits"}]},
        )" +
           part + "]}";
}

std::string sceneJson(const ChildCase& c) {
    std::string s = R"({"format": 1, "name": "parts", )";
    if (c.spawned) s += R"("templates": {"Tank": )" + tankJson(c) + "}, ";
    s += R"("objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [60, 1, 60], "collider": {}},
      {"name": "Ball", "position": [-20, 0.5, 0], "shape": "sphere", "body": {"mass": 1},
       "collider": {"shape": "sphere"}, "behaviours": [{"type": "Hits"}]}, )";
    s += c.spawned ? R"({"name": "Factory", "behaviours": [{"type": "Factory", "tank": "$Tank"}]})"
                   : tankJson(c);
    return s + "]}";
}

Hits& hits(test::TestEngine& t, const std::string& path) { return *t.object(path).getComponent<Hits>(); }

class PartsOfAMovingObject : public ::testing::TestWithParam<ChildCase> {};

TEST_P(PartsOfAMovingObject, CollideWhereTheyAreDrawn) {
    const ChildCase& c = GetParam();
    test::TestEngine t(registerClasses);
    t.loadSceneText(sceneJson(c));
    if (c.spawned) {
        t.frames(1);
        Handle<GameObject> tank = t.object("Factory").getComponent<Factory>()->tank;
        Vec3 at = c.mover == Mover::Physics ? Vec3{4, 6, 4} : Vec3{4, 0.5f, 4};
        ASSERT_TRUE(Objects::spawn(tank, at, Quat::fromEulerDegrees({0, 45, 0})).alive());
    }
    const std::string partPath = c.deep ? "Tank/Turret/Part" : "Tank/Part";
    const Vec3 built = t.object(partPath).position();

    t.frames(150);  // the tank arrives, or lands and stops sliding
    const Vec3 drawn = t.object(partPath).position();
    ASSERT_GT((drawn - built).length(), 2.0f) << "the tank did not move";
    // Its own parts neither pushed the tank nor reported it.
    const GameObject& hull = t.object("Tank");
    EXPECT_NEAR(hull.position().y, 0.5f, 0.05f);
    if (c.mover == Mover::Physics) {
        EXPECT_LT(hull.getComponent<RigidBody>()->velocity().length(), 0.05f);
    }
    EXPECT_EQ(hits(t, "Tank/Aura").triggers, 0);
    EXPECT_EQ(hits(t, partPath).triggers + hits(t, partPath).contacts, 0);

    // A ball dropped on the part meets it there.
    GameObject& ball = t.object("Ball");
    ball.setPosition(drawn + Vec3{0, 4, 0});
    ball.getComponent<RigidBody>()->setVelocity({0, 0, 0});
    t.frames(90);
    EXPECT_NEAR(ball.position().x, drawn.x, 0.05f);
    EXPECT_NEAR(ball.position().z, drawn.z, 0.05f);
    if (c.trigger) {
        EXPECT_EQ(hits(t, partPath).triggers, 1);
        EXPECT_EQ(hits(t, "Ball").triggers, 1);
        EXPECT_NEAR(ball.position().y, 0.5f, 0.05f);  // through the trigger, onto the ground
    } else {
        EXPECT_EQ(hits(t, partPath).contacts, 1);
        EXPECT_NEAR(ball.position().y, drawn.y + 1.0f, 0.05f);  // stopped on top of the part
    }
    EXPECT_EQ(hits(t, "Tank/Aura").triggers, 0);
}

const ChildCase kCases[] = {
    {"BehaviourMovesSolid", Mover::Behaviour, false, false, false},
    {"BehaviourMovesTrigger", Mover::Behaviour, true, false, false},
    {"BehaviourMovesKinematicSolid", Mover::KinematicBody, false, false, false},
    {"BehaviourMovesKinematicTrigger", Mover::KinematicBody, true, false, false},
    {"PhysicsMovesSolid", Mover::Physics, false, false, false},
    {"PhysicsMovesTrigger", Mover::Physics, true, false, false},
    {"BehaviourMovesGrandchild", Mover::Behaviour, true, true, false},
    {"PhysicsMovesGrandchild", Mover::Physics, false, true, false},
    {"SpawnedCopyMovedByBehaviour", Mover::KinematicBody, false, true, true},
    {"SpawnedCopyMovedByPhysics", Mover::Physics, true, false, true},
};

INSTANTIATE_TEST_SUITE_P(Physics, PartsOfAMovingObject, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChildCase>& instance) {
                             return instance.param.name;
                         });

// A body under a parent without one falls on its own, and is carried along when the game moves the
// parent: physics has it where it is drawn.
TEST(Physics, ABodyUnderAMovedParentIsCarriedAlong) {
    test::TestEngine t(registerClasses);
    t.loadSceneText(R"({"format": 1, "name": "carried", "objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [60, 1, 60], "collider": {}},
      {"name": "Crate", "position": [0, 0.5, 0], "children": [
        {"name": "Ball", "position": [3, 2, 0], "shape": "sphere", "body": {"mass": 1},
         "collider": {"shape": "sphere"}, "behaviours": [{"type": "Hits"}]}]},
      {"name": "Zone", "position": [10, 1, 5], "scale": [2, 2, 2], "collider": {"trigger": true},
       "behaviours": [{"type": "Hits"}]}
    ]})");
    t.frames(90);
    EXPECT_NEAR(t.object("Crate/Ball").position().y, 0.5f, 0.05f);
    EXPECT_EQ(hits(t, "Zone").triggers, 0);
    t.object("Crate").setPosition({7, 0.5f, 5});
    t.frames(60);
    EXPECT_EQ(hits(t, "Zone").triggers, 1);
    const Vec3 ball = t.object("Crate/Ball").position();
    EXPECT_NEAR(ball.x, 10.0f, 0.05f);
    EXPECT_NEAR(ball.y, 0.5f, 0.05f);
    EXPECT_NEAR(ball.z, 5.0f, 0.05f);
}

// A fast shot is swept through each step; the sweep meets what is ahead, never the shot's own nose.
TEST(Physics, AFastShotBuiltFromPartsMeetsTheGateButNotItsOwnParts) {
    test::TestEngine t(registerClasses);
    t.loadSceneText(R"({"format": 1, "name": "shot",
      "templates": {"Shot": {"name": "Shot", "shape": "sphere", "scale": [0.2, 0.2, 0.2],
        "body": {"mass": 1, "gravity": false, "ccd": true}, "collider": {"shape": "sphere", "trigger": true},
        "behaviours": [{"type": "Hits"}],
        "children": [{"name": "Nose", "position": [2, 0, 0], "collider": {"trigger": true},
                      "behaviours": [{"type": "Hits"}]}]}},
      "objects": [
        {"name": "Factory", "behaviours": [{"type": "Factory", "tank": "$Shot"}]},
        {"name": "Gate", "position": [10, 1, 0], "scale": [0.2, 4, 4], "collider": {}}
      ]})");
    t.frames(1);
    Handle<RigidBody> shot = Objects::spawn(t.object("Factory").getComponent<Factory>()->tank, {0, 1, 0}, {})
                                 ->getComponent<RigidBody>();
    shot->setVelocity({40, 0, 0});
    t.frames(30);
    EXPECT_GT(t.object("Shot").position().x, 12.0f);
    EXPECT_EQ(hits(t, "Shot").met, std::vector<std::string>{"Gate"});
    for (const std::string& name : hits(t, "Shot/Nose").met) EXPECT_NE(name, "Shot");
}

}  // namespace
}  // namespace barrage
