/*
 * Builds small worlds, steps them in fixed slices of time and checks what comes out: events,
 * poses, velocities and the list of moved bodies. A description goes in through `add`, which
 * returns an id; later calls use that id, while events name bodies by the key in the description.
 * Events and moved bodies belong to the latest step, so the recorder copies events after each step
 * and the sleep helper looks at the moved list between steps. Several tests run two worlds side by
 * side and compare them bit by bit, so hidden state carried from one world to another would show
 * as a difference.
 */
#include "engine/physics/physics_world.h"
#include "engine/physics/collision_config.h"
#include "engine/physics/step_warmup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <LinearMath/btPoolAllocator.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

namespace barrage {
namespace {

using EventKind = PhysicsEvent::Kind;
// Step counts below turn into time through this: 50 steps are one simulated second, so a run of
// 150 lasts 3 seconds.
constexpr float kWorldStep = 0.02f;
constexpr Vec3 kWorldGravity{0, -9.81f, 0};

// The key is left to the caller because its rank against the other body's key decides which of the
// two an event names first.
PhysicsBodyDesc groundBox(std::uint64_t key) {
    PhysicsBodyDesc d;
    d.key = key;
    d.isStatic = true;
    d.shape.kind = ShapeKind::Box;
    d.shape.halfExtents = {20, 0.5f, 20};
    d.position = {0, -0.5f, 0};  // top face at y = 0
    return d;
}

// Anything not set here keeps the description's default, so the body is dynamic and has mass. With
// the default radius it rests on `groundBox` with its centre at y = 0.5, the height many tests
// start from or expect.
PhysicsBodyDesc ball(std::uint64_t key, Vec3 position, float radius = 0.5f) {
    PhysicsBodyDesc d;
    d.key = key;
    d.shape.kind = ShapeKind::Sphere;
    d.shape.radius = radius;
    d.position = position;
    return d;
}

// `getTransform` fills in both parts of the pose, so a rotation has to be supplied even though it
// is dropped here.
Vec3 positionOf(const PhysicsWorld& w, std::uint32_t id) {
    Vec3 p;
    Quat q;
    w.getTransform(id, p, q);
    return p;
}

// The list holds (id, key) pairs and is matched by id. It covers awake dynamic bodies of the last
// step, so for an enabled dynamic body a miss means that it sleeps.
bool isMoved(const PhysicsWorld& w, std::uint32_t id) {
    const auto& moved = w.movedBodies();
    return std::any_of(moved.begin(), moved.end(), [&](const auto& m) { return m.first == id; });
}

// Steps and keeps every event in order.
struct EventRecorder {
    std::vector<PhysicsEvent> all;
    void run(PhysicsWorld& w, int steps) {
        for (int i = 0; i < steps; ++i) {
            w.step(kWorldStep);
            // The next step replaces the world's list, so it is copied before stepping again.
            all.insert(all.end(), w.events().begin(), w.events().end());
        }
    }
    // The order of the keys matters: events carry the lower key in `a`, so asking for (9, 4) finds
    // nothing where (4, 9) finds the contact.
    int count(EventKind kind, std::uint64_t a, std::uint64_t b) const {
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const PhysicsEvent& e) {
            return e.kind == kind && e.a == a && e.b == b;
        }));
    }
};

// Steps until the body has fallen asleep; fails the test when it never does.
void stepUntilAsleep(PhysicsWorld& w, std::uint32_t id) {
    // The first step is taken without asking, because a body that has not been stepped yet is not
    // in the moved list and would pass for asleep. The limit of 1000 steps is 20 simulated
    // seconds.
    for (int i = 0; i < 1000 && (i == 0 || isMoved(w, id)); ++i) w.step(kWorldStep);
    ASSERT_FALSE(isMoved(w, id)) << "the body never fell asleep";
}

// Two ways to break a contact: the body is placed elsewhere between steps, or it leaves under its
// own speed during them.
enum class Lift { Teleport, VelocityUp };

class ContactLifecycle : public ::testing::TestWithParam<Lift> {};

TEST_P(ContactLifecycle, OneBeginWhileRestingAndOneEndWhenLifted) {
    PhysicsWorld w(kWorldGravity);
    w.add(groundBox(9));
    std::uint32_t id = w.add(ball(4, {0, 2, 0}));  // key below the ground's: events still say (4, 9)

    EventRecorder r;
    // The fall of 1.5 units takes about 0.55 s, or 28 steps; the rest of the 3 seconds gives a
    // resting contact time to flicker, which would show up as extra events in the size check
    // below.
    r.run(w, 150);  // lands and settles
    EXPECT_EQ(r.count(EventKind::ContactBegin, 4, 9), 1);
    EXPECT_EQ(r.all.size(), 1u);
    EXPECT_NEAR(positionOf(w, id).y, 0.5f, 0.03f);

    if (GetParam() == Lift::Teleport)
        w.setTransform(id, {0, 10, 0}, {});
    else
        w.setVelocity(id, {0, 8, 0});
    // Dropping the landing's event leaves the counts below to the lift alone. At 8 units a second
    // upwards the ball is still rising after these 20 steps, so it cannot land again and add a
    // begin.
    r.all.clear();
    r.run(w, 20);
    EXPECT_EQ(r.count(EventKind::ContactEnd, 4, 9), 1);
    EXPECT_EQ(r.all.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Physics, ContactLifecycle, ::testing::Values(Lift::Teleport, Lift::VelocityUp));

TEST(PhysicsWorld, EventsOfOneStepAreSortedByKeys) {
    PhysicsWorld w(kWorldGravity);
    w.add(groundBox(25));
    // The balls are added in falling key order and the ground's key lies in the middle, so neither
    // insertion order nor "ground first" would give the expected list. At x = key / 5 they stand 2
    // apart and touch only the ground, and equal heights make them land in the same step.
    for (std::uint64_t key : {50, 40, 30, 20, 10}) w.add(ball(key, {float(key) / 5, 0.6f, 0}));
    std::vector<PhysicsEvent> firstTouch;
    for (int i = 0; i < 20 && firstTouch.empty(); ++i) {
        w.step(kWorldStep);
        firstTouch = w.events();
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
    for (const PhysicsEvent& e : firstTouch) {
        EXPECT_EQ(e.kind, EventKind::ContactBegin);
        pairs.emplace_back(e.a, e.b);
    }
    // Sorted by `a`, then by `b`. The ground moves from second to first place in the pair once the
    // ball's key passes 25.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> expected{
        {10, 25}, {20, 25}, {25, 30}, {25, 40}, {25, 50}};
    EXPECT_EQ(pairs, expected);
}

enum class Mover { Dynamic, Kinematic };

class TriggerCrossing : public ::testing::TestWithParam<Mover> {};

// The mover goes from x = -5 to x = 15 in 100 steps, right through a zone reaching from -1 to 1.
// The kinematic variant is placed by hand 0.2 further on each step, which matches the 10 units a
// second of the dynamic one.
TEST_P(TriggerCrossing, ReportsOneEnterAndLeavesTheMoverAlone) {
    PhysicsWorld w(kWorldGravity);
    PhysicsBodyDesc zone;
    zone.key = 2;
    zone.isStatic = true;
    zone.trigger = true;
    zone.shape.halfExtents = {1, 1, 1};
    w.add(zone);

    PhysicsBodyDesc mover = ball(7, {-5, 0, 0}, 0.25f);
    mover.useGravity = false;
    mover.velocity = {10, 0, 0};
    mover.kinematic = GetParam() == Mover::Kinematic;
    std::uint32_t id = w.add(mover);

    EventRecorder r;
    for (int i = 1; i <= 100; ++i) {
        if (mover.kinematic) w.setTransform(id, {-5 + 10 * kWorldStep * float(i), 0, 0}, {});
        r.run(w, 1);
    }
    EXPECT_EQ(r.count(EventKind::TriggerEnter, 2, 7), 1);
    // The mover has left the zone by now, so a single event also means that neither staying inside
    // nor leaving is reported.
    EXPECT_EQ(r.all.size(), 1u);
    Vec3 p = positionOf(w, id);
    EXPECT_GT(p.x, 5);
    // Compared exactly: a trigger that pushed back even slightly, or gravity that was not switched
    // off, would leave a trace in y or z.
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 0);
    if (!mover.kinematic) {
        EXPECT_EQ(w.velocity(id), (Vec3{10, 0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, TriggerCrossing, ::testing::Values(Mover::Dynamic, Mover::Kinematic));

TEST(PhysicsWorld, KinematicAgainstStaticReportsNoContact) {
    PhysicsWorld w(kWorldGravity);
    w.add(groundBox(1));
    PhysicsBodyDesc platform;
    platform.key = 2;
    platform.kinematic = true;
    // The default box reaches 0.5 down from its centre, so its underside is at y = -0.1, below the
    // ground's top at 0. The two overlap in all 30 steps.
    platform.position = {0, 0.4f, 0};  // sunk into the ground
    std::uint32_t id = w.add(platform);
    EventRecorder r;
    for (int i = 0; i < 30; ++i) {
        w.setTransform(id, {0.01f * float(i), 0.4f, 0}, {});
        r.run(w, 1);
    }
    EXPECT_TRUE(r.all.empty());
}

// The expected speed is 350 * 0.02 / mass: 7 for mass 1 and 3.5 for mass 2. With gravity on, one
// step also takes off 9.81 * 0.02 = 0.1962, leaving 6.8038, and that sum is compared with a
// tolerance.
struct ForceCase {
    float mass;
    bool gravity;
    float expectedVy;
    float tolerance;  // 0: exact
};

class ForceForOneStep : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceForOneStep, ChangesVelocityByForceOverMassTimesStep) {
    const ForceCase c = GetParam();
    PhysicsWorld w(kWorldGravity);
    PhysicsBodyDesc d = ball(1, {0, 50, 0});
    d.mass = c.mass;
    d.useGravity = c.gravity;
    std::uint32_t id = w.add(d);

    w.addForce(id, {0, 350, 0});
    w.step(kWorldStep);
    if (c.tolerance == 0)
        EXPECT_EQ(w.velocity(id).y, c.expectedVy);
    else
        EXPECT_NEAR(w.velocity(id).y, c.expectedVy, c.tolerance);

    // The force is spent: the next step sees gravity only.
    w.step(kWorldStep);
    // A force that was applied again would show clearly here: mass 1 without gravity would reach
    // 14 where 7 is expected.
    float after = c.gravity ? c.expectedVy + kWorldGravity.y * kWorldStep : c.expectedVy;
    EXPECT_NEAR(w.velocity(id).y, after, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Physics, ForceForOneStep,
                         ::testing::Values(ForceCase{1, false, 7, 0}, ForceCase{2, false, 3.5f, 0},
                                           ForceCase{1, true, 7 - 9.81f * 0.02f, 1e-5f}));

TEST(PhysicsWorld, ForcesAccumulateWithinAStep) {
    PhysicsWorld w(kWorldGravity);
    PhysicsBodyDesc d = ball(1, {0, 50, 0});
    d.useGravity = false;
    std::uint32_t id = w.add(d);
    // The two calls add up to the 350 of the test above and, at the default mass, to the same
    // speed of 7. If the second call replaced the first, the result would be 3.
    w.addForce(id, {0, 200, 0});
    w.addForce(id, {0, 150, 0});
    w.step(kWorldStep);
    EXPECT_EQ(w.velocity(id).y, 7);
}

class Drag : public ::testing::TestWithParam<float> {};

TEST_P(Drag, SlowsByItsRatePerSecond) {
    PhysicsWorld w(kWorldGravity);
    PhysicsBodyDesc d = ball(1, {});
    d.useGravity = false;
    d.velocity = {10, 0, 0};
    d.linearDamping = GetParam();
    std::uint32_t id = w.add(d);
    // Fifty steps make one second, so the rate itself is the exponent: 1 leaves 10 * e^-1 = 3.68
    // and 4 leaves 0.183. The tolerance is tight enough to tell this from a plain loss of rate *
    // step in each step, which at rate 4 would leave about 0.155.
    for (int i = 0; i < 50; ++i) w.step(kWorldStep);
    EXPECT_NEAR(w.velocity(id).x, 10 * std::exp(-GetParam()), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Physics, Drag, ::testing::Values(0.0f, 0.2f, 1.0f, 4.0f));

TEST(PhysicsWorld, BouncyBallBouncesOffADeadGround) {
    PhysicsWorld w(kWorldGravity);
    w.add(groundBox(1));
    PhysicsBodyDesc d = ball(2, {0, 3, 0});
    d.restitution = 1;
    std::uint32_t id = w.add(d);
    float fastestUp = 0;
    for (int i = 0; i < 60; ++i) {
        w.step(kWorldStep);
        // The peak is kept because the step in which the bounce happens depends on the landing.
        // Until then the ball moves downwards and the peak stays at 0.
        fastestUp = std::max(fastestUp, w.velocity(id).y);
    }
    // Falling 2.5 units gives 7 units a second; materials combine by their mean, so half comes back.
    EXPECT_NEAR(fastestUp, 3.5f, 0.4f);
}

enum class Wake { Velocity, Force };

class WakingASleeper : public ::testing::TestWithParam<Wake> {};

TEST_P(WakingASleeper, MovesTheBodyAgain) {
    PhysicsWorld w(kWorldGravity);
    std::uint32_t ground = w.add(groundBox(1));
    std::uint32_t id = w.add(ball(2, {0, 0.5f, 0}));
    stepUntilAsleep(w, id);
    Vec3 asleep = positionOf(w, id);
    // One more step on the sleeping body: its position must stay equal to the bit and the moved
    // list empty, otherwise the checks after waking would prove nothing.
    w.step(kWorldStep);
    EXPECT_EQ(positionOf(w, id), asleep);
    EXPECT_TRUE(w.movedBodies().empty());

    if (GetParam() == Wake::Velocity)
        w.setVelocity(id, {0, 5, 0});
    else
        w.addForce(id, {0, 500, 0});
    // One step is enough in both cases. The force gives 500 * 0.02 = 10 units a second at mass 1,
    // far more than the 0.2 that gravity takes away.
    w.step(kWorldStep);
    EXPECT_GT(positionOf(w, id).y, asleep.y);
    ASSERT_EQ(w.movedBodies().size(), 1u);
    EXPECT_EQ(w.movedBodies()[0], (std::pair<std::uint32_t, std::uint64_t>{id, 2}));
    EXPECT_FALSE(isMoved(w, ground));
}

INSTANTIATE_TEST_SUITE_P(Physics, WakingASleeper, ::testing::Values(Wake::Velocity, Wake::Force));

// Ids are handed out in the order of adding, and the keys run the other way (30 before 20), so a
// list sorted by key would fail. The ground and the kinematic body sit between the two balls and
// must be skipped.
TEST(PhysicsWorld, MovedBodiesAreAwakeDynamicBodiesInIdOrder) {
    PhysicsWorld w(kWorldGravity);
    std::uint32_t a = w.add(ball(30, {0, 5, 0}));
    w.add(groundBox(10));
    PhysicsBodyDesc k;
    k.key = 11;
    k.kinematic = true;
    k.position = {5, 5, 0};
    w.add(k);
    std::uint32_t b = w.add(ball(20, {3, 5, 0}));
    w.step(kWorldStep);
    std::vector<std::pair<std::uint32_t, std::uint64_t>> expected{{a, 30}, {b, 20}};
    EXPECT_EQ(w.movedBodies(), expected);
}

TEST(PhysicsWorld, LockedAxisStaysPutWhateverPushesIt) {
    PhysicsWorld w(kWorldGravity);
    w.add(groundBox(1));
    PhysicsBodyDesc player = ball(2, {0, 0.5f, 0});
    player.lockPosition = {false, false, true};
    player.lockRotation = {true, true, true};
    std::uint32_t id = w.add(player);
    PhysicsBodyDesc hit = ball(3, {1.5f, 0.6f, 1.5f});  // comes in off-centre, across z
    hit.velocity = {-6, 0, -6};
    hit.mass = 5;
    w.add(hit);

    // The locked axis is pushed in three ways: by a force, by a velocity set from outside and by
    // the heavy ball flying in.
    w.addForce(id, {0, 0, 400});
    w.setVelocity(id, {1, 0, 3});
    for (int i = 0; i < 60; ++i) {
        w.step(kWorldStep);
        // Exact zero is asked for after each step, not just at the end: a lock that let the body
        // slip and then pulled it back would fail here.
        ASSERT_EQ(positionOf(w, id).z, 0) << "step " << i;
        ASSERT_EQ(w.angularVelocity(id), (Vec3{}));
    }
    EXPECT_NE(positionOf(w, id).x, 0);  // it was pushed, only not along z
    EXPECT_EQ(w.velocity(id).z, 0);
}

// Every body of the two worlds in the same place, to the bit.
void expectSamePoses(const PhysicsWorld& a, const PhysicsWorld& b, int step) {
    ASSERT_EQ(a.bodyCount(), b.bodyCount());
    // This loop relies on ids running from 1 to the body count without gaps, which holds only
    // while nothing has been removed from either world.
    for (std::uint32_t id = 1; id <= a.bodyCount(); ++id) {
        Vec3 p1, p2;
        Quat q1, q2;
        a.getTransform(id, p1, q1);
        b.getTransform(id, p2, q2);
        // Comparing bytes is stricter than comparing values: 0 and -0 count as different here.
        ASSERT_EQ(std::memcmp(&p1, &p2, sizeof p1), 0) << "body " << id << " step " << step;
        ASSERT_EQ(std::memcmp(&q1, &q2, sizeof q1), 0) << "body " << id << " step " << step;
    }
}

// Twenty balls, ten boxes and ten capsules start in columns 0.7 apart, less than a ball's width,
// and each body 0.6 higher than the one before. They fall into one heap with many contacts at
// once, where any dependence on order or leftover state would soon spread into the poses.
void buildScene(PhysicsWorld& w) {
    w.add(groundBox(1));
    for (int i = 0; i < 40; ++i) {
        PhysicsBodyDesc d = ball(100 + i, {float(i % 5) * 0.7f, 1 + float(i) * 0.6f, float(i % 3) * 0.4f});
        if (i % 4 == 1) {
            d.shape.kind = ShapeKind::Box;
            d.shape.halfExtents = {0.4f, 0.3f, 0.5f};
        } else if (i % 4 == 2) {
            d.shape.kind = ShapeKind::Capsule;
            d.shape.height = 1.5f;
            d.shape.radius = 0.3f;
        }
        d.restitution = 0.3f;
        d.velocity = {float(i % 7) - 3, 0, float(i % 2)};
        w.add(d);
    }
}

TEST(PhysicsWorld, IdenticalWorldsStepIdentically) {
    PhysicsWorld first(kWorldGravity), second(kWorldGravity);
    buildScene(first);
    buildScene(second);
    std::size_t eventCount = 0;
    for (int s = 0; s < 300; ++s) {
        first.step(kWorldStep);
        second.step(kWorldStep);
        ASSERT_EQ(first.events().size(), second.events().size());
        for (std::size_t i = 0; i < first.events().size(); ++i) {
            ASSERT_EQ(first.events()[i].kind, second.events()[i].kind);
            ASSERT_EQ(first.events()[i].a, second.events()[i].a);
            ASSERT_EQ(first.events()[i].b, second.events()[i].b);
        }
        eventCount += first.events().size();
        ASSERT_EQ(first.movedBodies(), second.movedBodies());
        // A failed ASSERT inside a helper leaves only that helper, so the wrapper is needed to
        // stop the test at the first step that differs.
        ASSERT_NO_FATAL_FAILURE(expectSamePoses(first, second, s));
    }
    // Two worlds in which nothing touched would also agree, so the run must have produced a fair
    // number of events.
    EXPECT_GT(eventCount, 40u);  // the scene did collide
}

// Bodies that start out touching: a world whose contacts were found as it loaded plays bit for bit
// as one that finds them in its first step, and reports each contact once, in that step. The
// warm-up world a large load steps, stepping between its steps here, changes nothing either.
TEST(PhysicsWorld, ContactsFoundAtLoadChangeNothingThatFollows) {
    auto build = [](PhysicsWorld& w) {
        w.add(groundBox(1));
        for (int i = 0; i < 12; ++i) {
            // Bodies stand 1.5 apart from x = -9 to 7.5. Even a lying capsule, which reaches 0.75
            // along x, leaves a gap to its neighbour, so at the start each one touches the ground
            // and nothing else.
            PhysicsBodyDesc d = ball(100 + i, {float(i) * 1.5f - 9, 0.5f, 0});  // resting on the ground
            if (i % 3 == 1) {
                d.shape.kind = ShapeKind::Box;
                d.shape.halfExtents = {0.5f, 0.5f, 0.5f};
            } else if (i % 3 == 2) {
                d.shape.kind = ShapeKind::Capsule;
                d.shape.height = 1.5f;
                d.shape.radius = 0.3f;
                d.position.y = 0.3f;
                d.rotation = Quat::fromEulerDegrees({0, 0, 90});  // lying down
            }
            d.velocity = {float(i % 4) - 1.5f, 0, 0};  // some roll into their neighbours
            w.add(d);
        }
        w.add(ball(200, {0, 3, 3}));  // and one that lands later
    };
    PhysicsWorld loaded(kWorldGravity), plain(kWorldGravity);
    build(loaded);
    build(plain);
    // Called for one world only, after all its bodies are in and before its first step; this call
    // is the sole difference between the two worlds.
    loaded.findFirstContacts();
    EventRecorder early, late;
    for (int s = 0; s < 200; ++s) {
        warmPhysicsStep();
        early.run(loaded, 1);
        late.run(plain, 1);
        if (s == 0) {
            // Twelve, not thirteen: the ball with key 200 is still in the air. Finding contacts
            // early must not report them early or twice either.
            EXPECT_EQ(early.all.size(), 12u) << "every resting body begins in the first step";
        }
        ASSERT_EQ(early.all.size(), late.all.size()) << "step " << s;
        ASSERT_NO_FATAL_FAILURE(expectSamePoses(loaded, plain, s));
    }
    // At least one begin is asked for, not exactly one, which leaves room for a body that is
    // knocked off the ground by a neighbour and touches it again.
    for (int i = 0; i < 12; ++i)
        EXPECT_GE(early.count(EventKind::ContactBegin, 1, 100 + i), 1) << "body " << i;
    EXPECT_EQ(early.count(EventKind::ContactBegin, 1, 200), 1);
    for (std::size_t i = 0; i < early.all.size(); ++i) {
        EXPECT_EQ(early.all[i].kind, late.all[i].kind);
        EXPECT_EQ(early.all[i].a, late.all[i].a);
        EXPECT_EQ(early.all[i].b, late.all[i].b);
    }
}

// More touching pairs than the shared pools hold: the rest come from the heap, every ball still
// reports its landing, and a second world on the same pools (the first still holding them) agrees.
TEST(PhysicsWorld, MoreContactsThanThePoolsHoldAllReport) {
    // Each ball on the ground is a touching pair of its own, so there are at least 50 pairs more
    // than the pool has places for.
    constexpr int kBalls = kCollisionPoolSize + 50;
    constexpr int kRow = 18;  // 1.2 apart: the balls never touch each other, only the ground
    auto build = [](PhysicsWorld& w) {
        w.add(groundBox(1));
        for (int i = 0; i < kBalls; ++i)
            w.add(ball(100 + i, {float(i % kRow) * 1.2f - 10, 0.6f, float(i / kRow) * 1.2f - 10}));
    };
    PhysicsWorld first(kWorldGravity), second(kWorldGravity);
    build(first);
    build(second);
    EventRecorder a, b;
    // The first world runs to its end before the second starts, so the second one begins with the
    // pool already taken.
    a.run(first, 30);
    b.run(second, 30);
    // Shows that the pool really ran out. Without this the test would still pass, but prove
    // nothing, if the pool grew or fewer balls touched.
    ASSERT_EQ(sharedCollisionConfiguration().getPersistentManifoldPool()->getFreeCount(), 0);
    for (int i = 0; i < kBalls; ++i) {
        ASSERT_EQ(a.count(EventKind::ContactBegin, 1, 100 + i), 1) << "ball " << i;
        ASSERT_EQ(a.count(EventKind::ContactEnd, 1, 100 + i), 0) << "ball " << i;
    }
    ASSERT_EQ(a.all.size(), b.all.size());
    for (std::uint32_t id = 1; id <= first.bodyCount(); ++id) {
        Vec3 p1 = positionOf(first, id), p2 = positionOf(second, id);
        ASSERT_EQ(std::memcmp(&p1, &p2, sizeof p1), 0) << "body " << id;
        // Id 1 is the ground, added first, whose centre stays at -0.5; the other ids are balls
        // resting at their radius.
        EXPECT_NEAR(p1.y, id == 1 ? -0.5f : 0.5f, 0.02f) << "body " << id;
    }
}

class ThinWall : public ::testing::TestWithParam<bool> {};

// In its first step the bullet would go from x = -2 to x = 1, while the wall fills only -0.05 to
// 0.05. Looking at the end of each step alone, the two never overlap, so stopping the bullet takes
// a test along its path.
TEST_P(ThinWall, FastSmallBodyPassesOnlyWithoutCcd) {
    const bool ccd = GetParam();
    PhysicsWorld w(kWorldGravity);
    PhysicsBodyDesc wall;
    wall.key = 1;
    wall.isStatic = true;
    wall.shape.halfExtents = {0.05f, 5, 5};
    w.add(wall);
    PhysicsBodyDesc bullet = ball(2, {-2, 0, 0}, 0.05f);
    bullet.useGravity = false;
    bullet.velocity = {150, 0, 0};  // 3 units a step
    bullet.ccd = ccd;
    std::uint32_t id = w.add(bullet);
    for (int i = 0; i < 20; ++i) w.step(kWorldStep);
    if (ccd)
        EXPECT_LT(positionOf(w, id).x, 0);
    else
        EXPECT_GT(positionOf(w, id).x, 0.1f);
}

// A trigger has no contact response, so it flies on; the sweep makes it report each collider it
// crossed, once, and the body itself is not held up.
TEST_P(ThinWall, FastSmallTriggerReportsEachWallItCrossesOnlyWithCcd) {
    const bool ccd = GetParam();
    PhysicsWorld w(kWorldGravity);
    for (std::uint64_t key : {1, 2}) {
        PhysicsBodyDesc wall;
        wall.key = key;
        wall.isStatic = true;
        wall.trigger = key == 2;                         // a solid wall and a trigger wall
        // The bullet's steps end at x = 1, 4, 7, 10 and so on, so it clears the wall at 0 in its
        // first step and the one at 8.5 in its fourth.
        wall.position = {key == 1 ? 0.0f : 8.5f, 0, 0};  // never overlapped at a step's end
        wall.shape.halfExtents = {0.05f, 5, 5};
        w.add(wall);
    }
    PhysicsBodyDesc bullet = ball(3, {-2, 0, 0}, 0.05f);
    bullet.trigger = true;
    bullet.useGravity = false;
    bullet.velocity = {150, 0, 0};
    bullet.ccd = ccd;
    std::uint32_t id = w.add(bullet);
    EventRecorder r;
    r.run(w, 20);
    EXPECT_EQ(r.count(EventKind::TriggerEnter, 1, 3), ccd ? 1 : 0);
    EXPECT_EQ(r.count(EventKind::TriggerEnter, 2, 3), ccd ? 1 : 0);
    // Twenty steps of 3 units from -2 end at 58, with or without the sweep. A bullet held up at a
    // wall, even for one step, would fall short by far more than the tolerance.
    EXPECT_NEAR(positionOf(w, id).x, -2 + 150 * 20 * kWorldStep, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Physics, ThinWall, ::testing::Bool());

TEST(PhysicsWorld, RemovingATouchingBodyEndsNothingAndFreesItsId) {
    PhysicsWorld w(kWorldGravity);
    w.add(groundBox(1));
    std::uint32_t id = w.add(ball(2, {0, 0.5f, 0}));
    EventRecorder r;
    r.run(w, 10);
    ASSERT_EQ(r.count(EventKind::ContactBegin, 1, 2), 1);

    w.remove(id);
    // Removing the same id twice, id 0 and an id that was never given out must all leave the world
    // as it is; the body count below would show a wrong removal.
    w.remove(id);
    w.remove(0);
    w.remove(12345);
    EXPECT_EQ(w.bodyCount(), 1u);
    r.all.clear();
    // Removal is silent: the touching pair disappears with its body and no ContactEnd follows.
    r.run(w, 5);
    EXPECT_TRUE(r.all.empty());

    // A body that takes over the id, where the old one lay, touches the ground anew.
    EXPECT_EQ(w.add(ball(3, {0, 0.5f, 0})), id);
    // The body with key 3 comes and goes between two steps, so it never gets to touch anything.
    // The single event expected below must belong to key 4, even though all three bodies had the
    // same id and place.
    w.remove(id);
    EXPECT_EQ(w.add(ball(4, {0, 0.5f, 0})), id);
    r.run(w, 10);
    EXPECT_EQ(r.count(EventKind::ContactBegin, 1, 4), 1);
    EXPECT_EQ(r.all.size(), 1u);
    EXPECT_EQ(w.bodyCount(), 2u);
}

TEST(PhysicsWorld, OtherContactsEndNormallyAfterARemoval) {
    PhysicsWorld w(kWorldGravity);
    w.add(groundBox(1));
    std::uint32_t a = w.add(ball(2, {0, 0.5f, 0}));
    std::uint32_t b = w.add(ball(3, {3, 0.5f, 0}));
    // Both contacts begin here, before the recorder exists, so it holds only what follows the
    // removal.
    w.step(kWorldStep);
    w.step(kWorldStep);
    // The removal and the lift fall between the same two steps. The next one has to drop the pair
    // of `a` without a word and still report the end for `b`.
    w.remove(a);
    w.setTransform(b, {3, 10, 0}, {});
    EventRecorder r;
    r.run(w, 3);
    EXPECT_EQ(r.count(EventKind::ContactEnd, 1, 3), 1);
    EXPECT_EQ(r.all.size(), 1u);
}

TEST(PhysicsWorld, TeleportedStaticColliderCollidesWhereItNowIs) {
    PhysicsWorld w(kWorldGravity);
    PhysicsBodyDesc shelf;
    shelf.key = 1;
    shelf.isStatic = true;
    shelf.shape.halfExtents = {2, 0.5f, 2};
    shelf.position = {100, 0, 0};
    std::uint32_t shelfId = w.add(shelf);
    std::uint32_t id = w.add(ball(2, {0, 3, 0}));
    w.step(kWorldStep);
    // The shelf is moved only after a step has seen it at x = 100, so its old place has been in
    // use. The ball must then land on it at 0.5 + 0.5 = 1.
    w.setTransform(shelfId, {0, 0, 0}, {});
    for (int i = 0; i < 100; ++i) w.step(kWorldStep);
    EXPECT_NEAR(positionOf(w, id).y, 1.0f, 0.03f);

    // Asleep on the shelf, the body falls once the shelf is taken away.
    stepUntilAsleep(w, id);
    // The ball does nothing itself here. Moving the static shelf has to wake what slept on it, or
    // the ball would stay hanging at y = 1; awake, it falls about 0.8 in these 20 steps.
    w.setTransform(shelfId, {100, 0, 0}, {});
    for (int i = 0; i < 20; ++i) w.step(kWorldStep);
    EXPECT_LT(positionOf(w, id).y, 0.5f);
}

struct RestCase {
    const char* name;
    PhysicsShape shape;
    bool planeGround;
    float restY;  // of the body's origin
};

class RestingHeight : public ::testing::TestWithParam<RestCase> {};

TEST_P(RestingHeight, MatchesTheShapeSize) {
    const RestCase& c = GetParam();
    PhysicsWorld w(kWorldGravity);
    PhysicsBodyDesc ground = groundBox(1);
    // A plane at the origin has its surface at y = 0, level with the top of the ground box, so the
    // same rest heights apply to both.
    if (c.planeGround) {
        ground.shape.kind = ShapeKind::Plane;
        ground.position = {};
    }
    w.add(ground);
    PhysicsBodyDesc d;
    d.key = 2;
    d.shape = c.shape;
    d.position = {0, c.restY + 0.3f, 0};
    // Rotation is locked so that a box or capsule cannot tip over on landing and come to rest at
    // another height.
    d.lockRotation = {true, true, true};
    std::uint32_t id = w.add(d);
    for (int i = 0; i < 100; ++i) w.step(kWorldStep);
    EXPECT_NEAR(positionOf(w, id).y, c.restY, 0.03f);
}

// One struct serves all kinds of shape, so the cases below pass 0 or {} for sizes that their kind
// does not use.
PhysicsShape shape(ShapeKind kind, Vec3 halfExtents, float radius, float height, Vec3 center = {}) {
    PhysicsShape s;
    s.kind = kind;
    s.halfExtents = halfExtents;
    s.radius = radius;
    s.height = height;
    s.center = center;
    return s;
}

// A capsule's height includes its caps: height 3 rests at 1.5. With height 0.4 and radius 0.5 the
// caps alone are taller than that, so it behaves as a sphere and rests at 0.5. The offset sphere
// has its centre 1 above the body's origin, so with the centre at 0.5 the origin lies at -0.5.
INSTANTIATE_TEST_SUITE_P(
    Physics, RestingHeight,
    ::testing::Values(RestCase{"box", shape(ShapeKind::Box, {0.5f, 0.25f, 0.5f}, 0, 0), false, 0.25f},
                      RestCase{"sphere", shape(ShapeKind::Sphere, {}, 0.3f, 0), false, 0.3f},
                      RestCase{"capsule", shape(ShapeKind::Capsule, {}, 0.5f, 3), false, 1.5f},
                      RestCase{"short_capsule", shape(ShapeKind::Capsule, {}, 0.5f, 0.4f), false, 0.5f},
                      RestCase{"cylinder", shape(ShapeKind::Cylinder, {}, 0.5f, 1), false, 0.5f},
                      RestCase{"offset", shape(ShapeKind::Sphere, {}, 0.5f, 0, {0, 1, 0}), false, -0.5f},
                      RestCase{"plane", shape(ShapeKind::Sphere, {}, 0.5f, 0), true, 0.5f}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(PhysicsWorld, NonsenseDescriptionsGiveUsableBodies) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    PhysicsWorld w(kWorldGravity);
    w.add(groundBox(1));
    std::vector<PhysicsBodyDesc> descs(5, ball(2, {0, 4, 0}));
    // Bullet treats a mass of 0 as a static body, which would hang at y = 4. The height check at
    // the end of the test therefore fails if the value is passed on as it is.
    descs[0].mass = 0;
    descs[1].shape.radius = -1;
    descs[2].position = {nan, 1, 0};
    // A quaternion of length zero cannot be normalised: dividing by its length would put NaN into
    // the pose.
    descs[2].rotation = {0, 0, 0, 0};
    descs[3].shape = shape(ShapeKind::Box, {0, nan, -2}, 0, 0);
    descs[4].shape = shape(ShapeKind::Capsule, {}, nan, -5);
    descs[4].friction = nan;
    descs[4].velocity = {nan, 0, 0};
    std::vector<std::uint32_t> ids;
    for (const PhysicsBodyDesc& d : descs) ids.push_back(w.add(d));
    // Bad numbers can also arrive after a body has been added, so the setters are tried as well as
    // the description.
    w.setVelocity(ids[0], {nan, 1, 1});
    w.addForce(ids[0], {0, nan, 0});
    for (int i = 0; i < 50; ++i) w.step(kWorldStep);
    for (std::uint32_t id : ids) {
        Vec3 p = positionOf(w, id);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "body " << id;
        EXPECT_LT(p.y, 3.9f) << "body " << id;  // it fell like a body with mass
    }
}

}  // namespace
}  // namespace barrage

namespace barrage {
namespace {

// Disabled bodies may be moved, pushed and removed like any other, and a freed id starts afresh.
TEST(PhysicsWorld, ADisabledBodyStaysPutTakesMovesAndCanBeRemoved) {
    for (const bool dynamicBody : {true, false}) {
        SCOPED_TRACE(dynamicBody ? "dynamic" : "static");
        PhysicsWorld w(kWorldGravity);
        PhysicsBodyDesc d = ball(1, {0, 5, 0});
        d.isStatic = !dynamicBody;
        const std::uint32_t id = w.add(d);
        w.setEnabled(id, false);
        w.setEnabled(id, false);  // twice is once
        // Had this force been kept, then at mass 1 it would give 1000 * 0.02 = 20 units a second
        // upwards on waking, and the ball would be well above y = 4 after ten steps.
        w.addForce(id, {0, 1000, 0});
        // The move takes effect while the body is disabled: it is read back below, and the body
        // falls from this place once enabled.
        w.setTransform(id, {3, 4, 0}, {});
        for (int i = 0; i < 10; ++i) w.step(kWorldStep);
        EXPECT_FALSE(isMoved(w, id));
        EXPECT_EQ(positionOf(w, id), (Vec3{3, 4, 0}));
        w.setEnabled(id, true);
        for (int i = 0; i < 10; ++i) w.step(kWorldStep);
        if (dynamicBody) {
            EXPECT_LT(positionOf(w, id).y, 4.0f);  // falls: the force was never kept
        }
        // Removal is tried from the disabled state, when the body takes no part in stepping. The
        // next `add` must then bring in a dynamic body that falls, even where the old one was
        // static.
        w.setEnabled(id, false);
        w.remove(id);
        EXPECT_EQ(w.bodyCount(), 0u);
        const std::uint32_t again = w.add(ball(2, {0, 5, 0}));
        for (int i = 0; i < 10; ++i) w.step(kWorldStep);
        EXPECT_LT(positionOf(w, again).y, 5.0f);  // the reused slot is in the world
    }
}

}  // namespace
}  // namespace barrage

namespace barrage {
namespace {

// Scenery enters the broadphase one collider at a time, all together (a level being built) or in
// two batches (a second one joins a fixed tree that is already there): it must hold and report
// the same either way, and let go when a collider is removed, disabled or moved away.
enum class SceneryEntry { OneByOne, Together, TwoBatches };

class SceneryRow : public ::testing::TestWithParam<SceneryEntry> {};

TEST_P(SceneryRow, HoldsBallsReportsTriggersAndLetsGoWhenChanged) {
    constexpr int kBoxes = 40;
    constexpr std::uint64_t kTrigger = 50;
    PhysicsWorld w(kWorldGravity);
    const SceneryEntry entry = GetParam();
    // Holding starts before the first collider is added, so that in the Together case all of them
    // wait for the release further down.
    if (entry != SceneryEntry::OneByOne) w.holdStatics();
    std::vector<std::uint32_t> boxes;
    for (int i = 0; i < kBoxes; ++i) {
        if (entry == SceneryEntry::TwoBatches && i == kBoxes / 2) {
            w.releaseStatics();
            w.step(kWorldStep);  // the first batch is in the fixed tree before the second comes
            w.holdStatics();
        }
        PhysicsBodyDesc box;
        box.key = static_cast<std::uint64_t>(i + 1);
        box.isStatic = true;
        box.position = {float(i), 0, 0};  // a row of unit boxes, tops at y = 0.5
        boxes.push_back(w.add(box));
    }
    PhysicsBodyDesc trigger;
    trigger.key = kTrigger;
    trigger.isStatic = true;
    trigger.trigger = true;
    // At x = 45 the zone stands well clear of the last box at x = 39, so the ball above it meets
    // nothing but the trigger.
    trigger.position = {float(kBoxes + 5), 0, 0};
    w.add(trigger);
    // Bodies arrive among the scenery, as a scene's objects do.
    const std::vector<int> under = {0, kBoxes / 2 - 1, kBoxes / 2, kBoxes - 1};
    // The chosen boxes 0, 19, 20 and 39 are the two ends of the row and the two sides of the seam
    // between the batches, where a collider lost in building the tree would most likely show.
    std::vector<std::uint32_t> balls;
    for (std::size_t j = 0; j < under.size(); ++j)
        balls.push_back(w.add(ball(100 + j, {float(under[j]), 3, 0})));
    const std::uint32_t faller = w.add(ball(200, {float(kBoxes + 5), 3, 0}));
    // The release comes after the balls were added and before the first step, so the scenery is in
    // place when they start to fall.
    if (entry != SceneryEntry::OneByOne) w.releaseStatics();

    EventRecorder r;
    r.run(w, 60);
    for (std::size_t j = 0; j < balls.size(); ++j) {
        EXPECT_NEAR(positionOf(w, balls[j]).y, 1.0f, 0.03f) << "ball over box " << under[j];
        // Box i has key i + 1, so the ball over box 19 must report a contact with key 20.
        EXPECT_EQ(r.count(EventKind::ContactBegin, static_cast<std::uint64_t>(under[j] + 1), 100 + j), 1)
            << "ball over box " << under[j];
    }
    EXPECT_EQ(r.count(EventKind::TriggerEnter, kTrigger, 200), 1);
    EXPECT_LT(positionOf(w, faller).y, -1.0f);  // a trigger holds nothing up

    // Three supports go in three different ways: removed, disabled and moved 100 away along z. The
    // fourth box stays as it was, so its ball shows that the others were changed without harm to
    // the rest.
    w.remove(boxes[under[0]]);
    w.setEnabled(boxes[under[1]], false);
    w.setTransform(boxes[under[2]], {0, 0, 100}, {});
    for (int i = 0; i < 40; ++i) w.step(kWorldStep);
    for (int j = 0; j < 3; ++j) EXPECT_LT(positionOf(w, balls[j]).y, 0.5f) << "ball over box " << under[j];
    EXPECT_NEAR(positionOf(w, balls[3]).y, 1.0f, 0.03f);
    // 39 boxes, the trigger, four balls and the faller make 45. The disabled box is among them:
    // being out of the simulation does not take a body out of the count.
    EXPECT_EQ(w.bodyCount(), std::size_t(kBoxes + 1 + balls.size()));  // one box gone, the faller stays

    // Back in the world, the disabled box holds a ball again.
    w.setEnabled(boxes[under[1]], true);
    // Box 20 is still far away, so at x = 19 only the box that was enabled again can stop this
    // ball.
    const std::uint32_t again = w.add(ball(300, {float(under[1]), 3, 0}));
    for (int i = 0; i < 60; ++i) w.step(kWorldStep);
    EXPECT_NEAR(positionOf(w, again).y, 1.0f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorld, SceneryRow,
                         ::testing::Values(SceneryEntry::OneByOne, SceneryEntry::Together,
                                           SceneryEntry::TwoBatches),
                         [](const auto& instance) {
                             // GoogleTest needs names that are unique and not empty, made of
                             // letters, digits and underscores, so a new enum value needs its own
                             // case here.
                             switch (instance.param) {
                                 case SceneryEntry::OneByOne: return "OneByOne";
                                 case SceneryEntry::Together: return "Together";
                                 case SceneryEntry::TwoBatches: return "TwoBatches";
                             }
                             return "";
                         });

}  // namespace
}  // namespace barrage
