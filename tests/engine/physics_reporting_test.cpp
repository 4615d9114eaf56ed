// Contact and trigger events are worked out only for pairs someone hears: in the physics world a
// pair reports when either body reports its kind; in the engine a body reports what the behaviours
// (and sound source) of its object hear.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/physics/physics_world.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

using EventKind = PhysicsEvent::Kind;
constexpr float kReportStep = 0.02f;
constexpr Vec3 kReportGravity{0, -9.81f, 0};

struct ReportRecorder {
    std::vector<PhysicsEvent> all;
    void run(PhysicsWorld& w, int steps) {
        for (int i = 0; i < steps; ++i) {
            w.step(kReportStep);
            all.insert(all.end(), w.events().begin(), w.events().end());
        }
    }
    int count(EventKind kind) const {
        return int(
            std::count_if(all.begin(), all.end(), [&](const PhysicsEvent& e) { return e.kind == kind; }));
    }
};

PhysicsBodyDesc slab(bool trigger, bool contacts, bool triggers) {
    PhysicsBodyDesc d;
    d.key = 1;
    d.isStatic = true;
    d.trigger = trigger;
    d.shape.halfExtents = {5, 0.5f, 5};
    d.position = {0, -0.5f, 0};
    d.reportsContacts = contacts;
    d.reportsTriggers = triggers;
    return d;
}

PhysicsBodyDesc ball(bool contacts, bool triggers, Vec3 position = {0, 1, 0}) {
    PhysicsBodyDesc d;
    d.key = 2;
    d.shape.kind = ShapeKind::Sphere;
    d.position = position;
    d.reportsContacts = contacts;
    d.reportsTriggers = triggers;
    return d;
}

struct ReportCase {
    const char* name;
    bool slabIsTrigger;
    bool slabContacts, slabTriggers, ballContacts, ballTriggers;
    int begins, ends, enters;
};

// A ball drops onto a slab (solid: it lands and is then lifted off; a trigger: it falls through).
TEST(PhysicsReporting, APairReportsWhenEitherBodyReportsItsKind) {
    const ReportCase cases[] = {
        {"solid, nobody hears", false, false, false, false, false, 0, 0, 0},
        {"solid, the ball hears contacts", false, false, false, true, false, 1, 1, 0},
        {"solid, the slab hears contacts", false, true, false, false, false, 1, 1, 0},
        {"solid, both hear only triggers", false, false, true, false, true, 0, 0, 0},
        {"trigger, both hear only contacts", true, true, false, true, false, 0, 0, 0},
        {"trigger, the zone hears triggers", true, false, true, false, false, 0, 0, 1},
        {"trigger, the ball hears triggers", true, false, false, false, true, 0, 0, 1},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w(kReportGravity);
        w.add(slab(c.slabIsTrigger, c.slabContacts, c.slabTriggers));
        const std::uint32_t id = w.add(ball(c.ballContacts, c.ballTriggers));
        ReportRecorder r;
        r.run(w, 60);
        if (!c.slabIsTrigger) {
            w.setTransform(id, {0, 10, 0}, {});
            r.run(w, 5);
        }
        EXPECT_EQ(r.count(EventKind::ContactBegin), c.begins);
        EXPECT_EQ(r.count(EventKind::ContactEnd), c.ends);
        EXPECT_EQ(r.count(EventKind::TriggerEnter), c.enters);
    }
}

// Whatever the moment reporting changes, a listener never hears an end without its begin.
TEST(PhysicsReporting, ReportingChangedMidContactStaysBalanced) {
    PhysicsWorld w(kReportGravity);
    w.add(slab(false, false, false));
    const std::uint32_t id = w.add(ball(false, false));
    ReportRecorder r;
    r.run(w, 60);  // resting, unheard
    EXPECT_TRUE(r.all.empty());

    w.setReporting(id, true, false);  // a listener arrives while it rests: its begin comes next step
    r.run(w, 1);
    EXPECT_EQ(r.count(EventKind::ContactBegin), 1);
    w.setReporting(id, false, false);  // and leaves: no end, now or when the ball goes
    r.run(w, 2);
    w.setTransform(id, {0, 10, 0}, {});
    r.run(w, 5);
    EXPECT_EQ(r.count(EventKind::ContactEnd), 0);

    w.setReporting(id, true, true);  // heard again while apart: the next landing begins and ends
    w.setReporting(id, true, true);  // (twice is once)
    PhysicsBodyDesc other = ball(true, true, {50, 1, 0});
    other.key = 3;
    w.remove(w.add(other));  // another reporter coming and going changes nothing here
    r.run(w, 120);
    w.setTransform(id, {0, 10, 0}, {});
    r.run(w, 5);
    EXPECT_EQ(r.count(EventKind::ContactBegin), 2);
    EXPECT_EQ(r.count(EventKind::ContactEnd), 1);
    w.setReporting(9999, true, true);  // an unknown id does nothing
}

// The sweep of a fast trigger reports only the colliders it crosses that someone hears.
TEST(PhysicsReporting, AFastTriggersSweepReportsOnlyHeardColliders) {
    PhysicsWorld w(kReportGravity);
    for (std::uint64_t key : {10, 11}) {
        PhysicsBodyDesc wall;
        wall.key = key;
        wall.isStatic = true;
        wall.position = {key == 10 ? 0.0f : 4.5f, 0, 0};  // never overlapped at a step's end
        wall.shape.halfExtents = {0.05f, 5, 5};
        wall.reportsContacts = false;
        wall.reportsTriggers = key == 11;
        w.add(wall);
    }
    PhysicsBodyDesc bullet = ball(false, false, {-2, 0, 0});
    bullet.shape.radius = 0.05f;
    bullet.trigger = true;
    bullet.useGravity = false;
    bullet.velocity = {150, 0, 0};
    bullet.ccd = true;
    w.add(bullet);
    ReportRecorder r;
    r.run(w, 10);
    ASSERT_EQ(r.all.size(), 1u);
    EXPECT_EQ(r.all[0].kind, EventKind::TriggerEnter);
    EXPECT_EQ(r.all[0].b, 11u);
}

// Only dynamic bodies in the world are copied back, whatever their ids were used for before.
TEST(PhysicsReporting, MovedBodiesFollowRemovalDisablingAndReusedIds) {
    PhysicsWorld w(kReportGravity);
    const std::uint32_t a = w.add(ball(false, false, {0, 5, 0}));
    PhysicsBodyDesc second = ball(false, false, {3, 5, 0});
    second.key = 3;
    const std::uint32_t b = w.add(second);
    w.remove(a);
    PhysicsBodyDesc scenery = slab(false, false, false);
    const std::uint32_t reused = w.add(scenery);  // takes a's id as a static collider
    ASSERT_EQ(reused, a);
    w.step(kReportStep);
    std::vector<std::pair<std::uint32_t, std::uint64_t>> onlyB{{b, 3}};
    EXPECT_EQ(w.movedBodies(), onlyB);
    w.setEnabled(b, false);
    w.step(kReportStep);
    EXPECT_TRUE(w.movedBodies().empty());
    w.setEnabled(b, true);
    w.step(kReportStep);
    EXPECT_EQ(w.movedBodies(), onlyB);
}

// Engine side: which hooks a class overrides, through its own declaration or a base's.
class Silent : public Behaviour {
public:
    static void describe(ClassBuilder<Silent>&) {}
    void update() override {}
};
class EndsOnly : public Behaviour {
public:
    static void describe(ClassBuilder<EndsOnly>&) {}
    void onContactEnd(Handle<GameObject>) override {}
};
class Entries : public Behaviour {
public:
    static void describe(ClassBuilder<Entries>&) {}
    void onTriggerEnter(Handle<GameObject>) override {}
};
class EntriesByBase : public Entries {
public:
    static void describe(ClassBuilder<EntriesByBase>&) {}
};

// Counts its contacts; `leaveAfterBegin` destroys it after its first begin, mid-contact.
class ContactCounter : public Behaviour {
public:
    std::int32_t begins = 0, ends = 0;
    bool leaveAfterBegin = false;
    static void describe(ClassBuilder<ContactCounter>& c) {
        c.field("leaveAfterBegin", &ContactCounter::leaveAfterBegin);
    }
    void onContactBegin(Handle<GameObject>) override {
        ++begins;
        if (leaveAfterBegin) Objects::destroy(handle());
    }
    void onContactEnd(Handle<GameObject>) override { ++ends; }
};

void registerClasses(Registry& r) {
    r.add<Silent>("Silent");
    r.add<EndsOnly>("EndsOnly");
    r.add<Entries>("Entries");
    r.add<EntriesByBase>("EntriesByBase");
    r.add<ContactCounter>("ContactCounter");
}

TEST(PhysicsReporting, AClassHearsTheHooksItOrABaseOverrides) {
    Registry r;
    registerClasses(r);
    const std::pair<const char*, std::uint8_t> cases[] = {
        {"Silent", kHearsNoPhysics},       {"EndsOnly", kHearsContacts},       {"Entries", kHearsTriggers},
        {"EntriesByBase", kHearsTriggers}, {"ContactCounter", kHearsContacts},
    };
    for (const auto& [name, hooks] : cases) EXPECT_EQ(r.find(name)->physicsHooks, hooks) << name;
}

std::string restingBallScene(const char* ballBehaviours, const char* groundBehaviours) {
    return std::string(R"({"format": 1, "name": "rest", "objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [10, 1, 10], "collider": {},
       "behaviours": [)") +
           groundBehaviours + R"(]},
      {"name": "Ball", "position": [0, 1, 0], "shape": "sphere", "collider": {"shape": "sphere"},
       "body": {"mass": 1}, "behaviours": [)" +
           ballBehaviours + "]}]}";
}

// Runs frames and keeps every physics event the engine worked out.
std::vector<PhysicsEvent> framesWithEvents(test::TestEngine& t, int count) {
    std::vector<PhysicsEvent> all;
    for (int i = 0; i < count; ++i) {
        t.frames(1);
        all.insert(all.end(), t.engine().physics()->events().begin(), t.engine().physics()->events().end());
    }
    return all;
}

TEST(PhysicsReporting, ABallRestingWhereNobodyListensMakesNoEvents) {
    test::TestEngine t(registerClasses);
    t.loadSceneText(restingBallScene(R"({"type": "Silent"}, {"type": "Entries"})", ""));
    EXPECT_TRUE(framesWithEvents(t, 90).empty());
    EXPECT_LT(t.object("Ball").position().y, 0.6f) << "it did land";

    t.loadSceneText(restingBallScene("", R"({"type": "EndsOnly"})"));
    EXPECT_EQ(framesWithEvents(t, 90).size(), 1u) << "the ground hears it: one begin";
}

// The ball's listener leaves mid-contact: the ground's still hears the end, and the ball's
// remaining behaviour, which hears nothing, is left alone.
TEST(PhysicsReporting, AListenerLeavingMidContactLosesNoOtherListenersEnd) {
    test::TestEngine t(registerClasses);
    t.loadSceneText(
        restingBallScene(R"({"type": "ContactCounter", "leaveAfterBegin": true}, {"type": "Silent"})",
                         R"({"type": "ContactCounter"})"));
    t.frames(90);
    EXPECT_TRUE(t.object("Ball").getComponent<ContactCounter>().isNone());
    auto& ground = t.part<ContactCounter>("Ground");
    EXPECT_EQ(ground.begins, 1);
    EXPECT_EQ(ground.ends, 0);
    t.object("Ball").setPosition({0, 20, 0});
    t.frames(3);
    EXPECT_EQ(ground.begins, 1);
    EXPECT_EQ(ground.ends, 1);

    // With no listener left on either side the pair goes quiet, and the ball lands unheard.
    t.loadSceneText(restingBallScene(R"({"type": "ContactCounter", "leaveAfterBegin": true})", ""));
    t.frames(90);
    t.object("Ball").setPosition({0, 20, 0});
    EXPECT_EQ(framesWithEvents(t, 200).size(), 0u);
    EXPECT_LT(t.object("Ball").position().y, 0.6f) << "it did land again";
}

}  // namespace
}  // namespace barrage
