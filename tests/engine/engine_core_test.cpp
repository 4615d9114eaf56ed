// The frame loop, handles, game time, routines, delayed calls and scene loading, driven headless
// through small behaviours declared here.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

// Records what happened to it; its fields are wired from scene data.
class Probe : public Behaviour {
public:
    // One value for all Probes in the program. Registering it as class-wide ties it to the
    // engine's life instead of the scene's: a scene load leaves it alone, and a new engine starts
    // it from 0 again.
    static inline std::int32_t sharedCount = 0;
    Handle<GameObject> other;
    Handle<Label> label;
    std::int32_t updates = 0, lates = 0, starts = 0, triggers = 0, contactBegins = 0, contactEnds = 0;
    std::int32_t routineSteps = 0, delayedCalls = 0, clicks = 0;
    bool destroyOtherInUpdate = false, touchedAfterDestroy = false, loadInClick = false, afterLoad = false;

    // The strings registered here are what scene data and tests look up: "other" in a behaviour's
    // JSON, "Probe.Click" in a binding, "Delayed" for invoke, "ticker" for startRoutine. Fields
    // left out, such as freezeOnTrigger and the counters, can only be reached from C++.
    static void describe(ClassBuilder<Probe>& c) {
        c.field("other", &Probe::other);
        c.field("label", &Probe::label);
        c.field("destroyOtherInUpdate", &Probe::destroyOtherInUpdate);
        c.field("loadInClick", &Probe::loadInClick);
        c.classWide("sharedCount", &Probe::sharedCount);
        c.operation("Click", &Probe::Click);
        c.operation("Delayed", &Probe::Delayed);
        c.operation("TouchLabel", &Probe::TouchLabel);
        c.operation("Press", &Probe::Press);
        c.operation("Release", &Probe::Release);
        c.routine("ticker", &Probe::ticker);
    }
    void start() override { ++starts; }
    void update() override {
        ++updates;
        // The alive check limits this to a single frame. Later frames find other none and skip the
        // block, so touchedAfterDestroy keeps what was seen right after the request.
        if (destroyOtherInUpdate && other.alive()) {
            Objects::destroy(other);
            touchedAfterDestroy = other.alive();  // still there until the frame ends
        }
    }
    void lateUpdate() override { ++lates; }
    // Delivered from inside a physics step, so the zero scale lands while the frame may still have
    // steps to run.
    void onTriggerEnter(Handle<GameObject>) override {
        ++triggers;
        if (freezeOnTrigger) Time::setScale(0);
    }
    void onApplicationQuit() override { ++quits; }
    bool freezeOnTrigger = false;
    std::int32_t quits = 0;
    void onContactBegin(Handle<GameObject>) override { ++contactBegins; }
    void onContactEnd(Handle<GameObject>) override { ++contactEnds; }
    // With loadInClick set, this Probe goes away with its scene, so the proof that the lines after
    // the load request ran is kept in the class-wide count.
    void Click() {
        ++clicks;
        if (loadInClick) {
            Scenes::load(2);
            afterLoad = true;  // the load waits for this operation to return
            ++sharedCount;
        }
    }
    void Delayed() { ++delayedCalls; }
    void Press() { ++presses; }
    void Release() { ++releases; }
    std::int32_t presses = 0, releases = 0;
    // The two increments bracket the use of label: clicks rises by 2 when the label is there, and
    // by 1 when it is none and the operation stops in between.
    void TouchLabel() {
        ++clicks;
        label->setText("touched");
        ++clicks;  // never reached when the label is gone
    }
    // Never returns; it counts one step per half second of game time for as long as it is resumed.
    Routine ticker() {
        for (;;) {
            co_await waitSeconds(0.5f);
            ++routineSteps;
        }
    }
};

void registerProbe(Registry& r) { r.add<Probe>("Probe"); }

// Gives a plain reference, not a handle, so it must not be used once the object is destroyed or
// another scene is loaded. Children are reached by path, as in "Floors/Floor".
Probe& probe(test::TestEngine& t, const std::string& path) { return *t.object(path).getComponent<Probe>(); }

// "@b" and "@label" wire A's handles to the objects with those ids. B's Probe is given no
// references, so its own handles stay none.
const char* kTwoProbes = R"({"format": 1, "name": "probes", "objects": [
  {"name": "A", "id": "a", "behaviours": [{"type": "Probe", "other": "@b", "label": "@label"}]},
  {"name": "B", "id": "b", "behaviours": [{"type": "Probe"}]},
  {"name": "Label", "id": "label", "ui": {"type": "label", "text": "hi"}},
  {"name": "Button", "ui": {"type": "button", "text": "Go",
     "onClick": {"target": "@a", "call": "Probe.Click"}}}
]})";

// The counts match the three frames exactly, so loading the scene runs no update by itself.
TEST(FrameLoop, HooksRunInOrderStartOnceThenEveryFrameAndLate) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(kTwoProbes);
    t.frames(3);
    Probe& a = probe(t, "A");
    EXPECT_EQ(a.starts, 1);
    EXPECT_EQ(a.updates, 3);
    EXPECT_EQ(a.lates, 3);
}

TEST(FrameLoop, DestroyTakesEffectAtEndOfFrameAndHandlesBecomeNone) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(kTwoProbes);
    Probe& a = probe(t, "A");
    // A second handle to the same object, taken before it goes, shows that every handle turns none
    // and not just the field the destroy was asked through.
    Handle<GameObject> b = a.other;
    a.destroyOtherInUpdate = true;
    // Both halves happen within this one call: update asks for the destroy and still sees B, then
    // the end of the frame removes it.
    t.frames(1);
    EXPECT_TRUE(a.touchedAfterDestroy);
    EXPECT_TRUE(b.isNone());
    EXPECT_TRUE(a.other.isNone());
    EXPECT_TRUE(t.find("B").isNone());
    Objects::destroy(b);  // destroying what is gone does nothing
    t.frames(1);
}

TEST(FrameLoop, NoneReferenceStopsTheHookKeepsEarlierStepsAndNamesClassAndField) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(kTwoProbes);
    Probe& a = probe(t, "A");
    // Asked for between frames, the destroy still waits for the end of the next one, so a frame
    // has to run before the label is none.
    Objects::destroy(a.label);
    t.frames(1);
    // Built by hand because the scene's button is bound to Click; callBinding then runs TouchLabel
    // on A as a UI binding would.
    const UiBinding binding{a.handle(), t.registry().find("Probe")->operation("TouchLabel"), {}};
    t.engine().callBinding(binding, "test");
    EXPECT_EQ(a.clicks, 1);  // the step before the none label ran, the one after did not
    EXPECT_TRUE(t.logContains("Probe.TouchLabel: label is none"));
    t.frames(1);  // and the game goes on
    // One update before the failed operation and one after it.
    EXPECT_EQ(a.updates, 2);
}

TEST(GameTime, ScaleZeroFreezesPhysicsWaitsAndDelayedCallsButNotUpdatesOrClicks) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(R"({"format": 1, "name": "t", "objects": [
      {"name": "A", "id": "a", "behaviours": [{"type": "Probe"}]},
      {"name": "Ball", "position": [0, 10, 0], "shape": "sphere", "body": {"mass": 1}, "collider": {"shape": "sphere"}},
      {"name": "Button", "ui": {"type": "button", "onClick": {"target": "@a", "call": "Probe.Click"}}}
    ]})");
    Probe& a = probe(t, "A");
    t.frames(1);
    a.startRoutine("ticker");
    // 0.25 s is 15 frames at the default sixtieth of a second, and the ticker's first step is due
    // after 30. Both are still pending when time stops.
    a.invoke("Delayed", 0.25f);
    a.invoke("noSuchOperation", 0.25f);  // runs nothing
    t.frames(6);                         // 0.1 s
    // Read once the ball is already falling, so an unchanged height later means the motion was
    // held, not that it had yet to begin.
    float yBefore = t.object("Ball").position().y;
    Time::setScale(0);
    // Two seconds of frames, well beyond both waits, so anything counting real time would have
    // fired by now.
    t.frames(120);
    t.click("Button");
    EXPECT_EQ(t.object("Ball").position().y, yBefore);
    EXPECT_EQ(a.routineSteps, 0);
    EXPECT_EQ(a.delayedCalls, 0);
    EXPECT_EQ(a.clicks, 1);
    // 1 + 6 + 120 frames, and one more that the click itself runs: updates go on at scale 0.
    EXPECT_EQ(a.updates, 128);
    Time::setScale(1);
    // 6 + 10 = 16 unfrozen frames make about 0.27 s: past the delayed call, short of the routine's
    // 0.5 s.
    t.frames(10);  // past 0.25 s of game time in all
    EXPECT_EQ(a.delayedCalls, 1);
    EXPECT_EQ(a.routineSteps, 0);
    // 31 unfrozen frames now, about 0.52 s, which is one ticker step; the second would need a full
    // second.
    t.frames(15);  // 0.5 s
    EXPECT_EQ(a.routineSteps, 1);
    EXPECT_LT(t.object("Ball").position().y, yBefore);
}

TEST(SceneLoading, LoadWaitsForTheOperationAndClassWideFieldsSurvive) {
    test::TestEngine t(registerProbe);
    SceneListDef list;
    list.folder = test::fixturePath("scenes/engine");
    // A scene's build index is its place in this list. The level stands at both 1 and 2, so an
    // active index of 2 can only come from the index asked for, not from the file's name.
    list.scenes = {"probe_menu.json", "probe_level.json", "probe_level.json"};
    t.engine().setSceneList(list);
    std::string error;
    ASSERT_TRUE(t.engine().startScene(0, error)) << error;
    Probe& a = probe(t, "A");
    a.loadInClick = true;
    // The click runs a frame, and the load is carried out at its end. From here on the reference a
    // points to a destroyed Probe and must not be used.
    t.click("Button");
    EXPECT_EQ(t.engine().activeBuildIndex(), 2);
    // Exactly 1, whatever earlier tests left behind, because building this test's engine put the
    // count back to 0.
    EXPECT_EQ(Probe::sharedCount, 1);
    EXPECT_TRUE(t.find("A").isNone());
    EXPECT_FALSE(t.find("LevelThing").isNone());
}

TEST(SceneLoading, UnknownBuildIndexLogsAndKeepsTheScene) {
    test::TestEngine t(registerProbe);
    SceneListDef list;
    list.folder = test::fixturePath("scenes/engine");
    list.scenes = {"probe_menu.json"};
    t.engine().setSceneList(list);
    std::string error;
    ASSERT_TRUE(t.engine().startScene(0, error)) << error;
    // With one scene in the list, 0 is the only valid index.
    Scenes::load(7);
    // Load requests are taken up at the end of a frame, so the refusal is logged only once one has
    // run.
    t.frames(1);
    EXPECT_EQ(t.engine().activeBuildIndex(), 0);
    EXPECT_FALSE(t.find("A").isNone());
    EXPECT_TRUE(t.logContains("no scene with build index 7"));
}

TEST(ClassWide, EveryEngineStartsFromProgramStartState) {
    {
        // The inner scope ends this engine before the next is built, leaving the 5 behind for the
        // second one to clear.
        test::TestEngine t(registerProbe);
        Probe::sharedCount = 5;
    }
    test::TestEngine t(registerProbe);
    EXPECT_EQ(Probe::sharedCount, 0);
}

// Ground's top is at y = 0, under the ball. The gate spans x 9.5 to 10.5 at the bullet's height,
// and the bullet floats 5 units short of its centre. Every object carries a Probe so that both
// sides of a pair can be counted.
const char* kPhysicsScene = R"({"format": 1, "name": "physics", "objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [20, 1, 20], "shape": "box", "collider": {},
   "behaviours": [{"type": "Probe"}]},
  {"name": "Ball", "position": [0, 2, 0], "shape": "sphere", "body": {"mass": 1},
   "collider": {"shape": "sphere"}, "behaviours": [{"type": "Probe"}]},
  {"name": "Gate", "position": [10, 5, 0], "scale": [1, 4, 4], "collider": {"trigger": true},
   "behaviours": [{"type": "Probe"}]},
  {"name": "Bullet", "position": [5, 5, 0], "body": {"mass": 1, "gravity": false},
   "collider": {"shape": "sphere", "radius": 0.2}, "behaviours": [{"type": "Probe"}]}
]})";

TEST(Physics, BallOnGroundBeginsOnceAndEndsWhenLifted) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(kPhysicsScene);
    // Two seconds, enough to fall and settle. Resting on the ground is one lasting contact, not a
    // new one with each step.
    t.frames(120);
    EXPECT_EQ(probe(t, "Ball").contactBegins, 1);
    EXPECT_EQ(probe(t, "Ground").contactBegins, 1);
    EXPECT_EQ(probe(t, "Ball").contactEnds, 0);
    t.object("Ball").getComponent<RigidBody>()->setVelocity({0, 8, 0});
    // A sixth of a second at 8 units per second lifts the ball by up to 1.3 units, and it has no
    // time to land again and begin a second contact.
    t.frames(10);
    EXPECT_EQ(probe(t, "Ball").contactEnds, 1);
    EXPECT_EQ(probe(t, "Ground").contactEnds, 1);
}

TEST(Physics, PassingThroughATriggerEntersOnceForBothObjects) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(kPhysicsScene);
    t.frames(1);
    t.object("Bullet").getComponent<RigidBody>()->setVelocity({10, 0, 0});
    // At 10 units per second the bullet moves 0.2 per physics step, so it overlaps the gate for
    // several steps in a row and must still be counted once. It ends near x = 20, clear of the far
    // side.
    t.frames(90);
    EXPECT_GT(t.object("Bullet").position().x, 11.0f);
    EXPECT_EQ(probe(t, "Bullet").triggers, 1);
    EXPECT_EQ(probe(t, "Gate").triggers, 1);
}

// The force acts for one 0.02 s step: 350 * 0.02 / 1 = 7. The three frames hold more than one
// step, so a force that stayed on would give 14 or more. Gravity is off for the bullet, leaving
// the force as the only thing that changes its speed.
TEST(Physics, OneContinuousForceOf350LeavesAtSevenUnitsPerSecond) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(kPhysicsScene);
    t.frames(1);
    RigidBody& bullet = *t.object("Bullet").getComponent<RigidBody>();
    bullet.addForce({0, 350, 0});
    t.frames(3);
    EXPECT_FLOAT_EQ(bullet.velocity().y, 7.0f);
}

// A floor held by an inactive parent, and a gate that starts inactive.
const char* kHiddenScene = R"({"format": 1, "name": "hidden", "objects": [
  {"name": "Floors", "children": [
    {"name": "Floor", "position": [0, -0.5, 0], "scale": [20, 1, 20], "collider": {},
     "behaviours": [{"type": "Probe"}]}]},
  {"name": "Ball", "position": [0, 0.5, 0], "body": {"mass": 1}, "collider": {"shape": "sphere"},
   "behaviours": [{"type": "Probe"}]},
  {"name": "Gate", "active": false, "position": [10, 5, 0], "scale": [1, 4, 4], "collider": {"trigger": true}},
  {"name": "Bullet", "position": [5, 5, 0], "body": {"mass": 1, "gravity": false},
   "collider": {"shape": "sphere", "radius": 0.2}, "behaviours": [{"type": "Probe"}]}
]})";

TEST(Physics, InactiveObjectsAreOutOfTheWorldUntilTheyComeBack) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(kHiddenScene);
    t.frames(30);
    ASSERT_EQ(probe(t, "Ball").contactBegins, 1);
    const Vec3 resting = t.object("Ball").position();

    // The floor's parent goes: the ball's contact ends and the sleeping ball falls.
    t.object("Floors").setActive(false);
    // Half a second, in which a freely falling ball drops by more than the one unit asked for
    // below.
    t.frames(30);
    EXPECT_EQ(probe(t, "Ball").contactEnds, 1);
    EXPECT_EQ(probe(t, "Floors/Floor").contactEnds, 0);  // an inactive object hears nothing
    EXPECT_LT(t.object("Ball").position().y, resting.y - 1);

    // Back under the ball: a new contact begins.
    t.object("Ball").setPosition(resting);
    // The ball gathered speed in its fall. It is put back and stopped before the floor returns, so
    // that the floor appears under a ball at rest.
    t.object("Ball").getComponent<RigidBody>()->setVelocity({0, 0, 0});
    t.object("Floors").setActive(true);
    t.frames(30);
    // Counts run from the start of the test: the first landing and this one.
    EXPECT_EQ(probe(t, "Ball").contactBegins, 2);
    EXPECT_NEAR(t.object("Ball").position().y, resting.y, 0.05f);

    // A gate that starts inactive lets the bullet through without an entry, until it is switched on.
    t.object("Bullet").getComponent<RigidBody>()->setVelocity({10, 0, 0});
    t.frames(90);
    EXPECT_GT(t.object("Bullet").position().x, 11.0f);
    EXPECT_EQ(probe(t, "Bullet").triggers, 0);
    t.object("Bullet").setPosition({5, 5, 0});
    // The bullet keeps its speed of 10 from the first pass, so moving it back is enough for a
    // second one. The gate is switched on while the bullet is still more than 4 units away, so it
    // is entered from outside.
    t.object("Gate").setActive(true);
    t.frames(90);
    EXPECT_EQ(probe(t, "Bullet").triggers, 1);
}

}  // namespace
}  // namespace barrage

namespace barrage {
namespace {

// An all-zero quaternion has no length and so describes no rotation; the copy must still come out
// alive at the asked position.
TEST(Spawning, CopiesATemplateAtAPoseEvenWithAnAllZeroRotationAndDestroysItLaterInGameTime) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(R"({"format": 1, "name": "spawn",
      "templates": {"Shot": {"name": "Shot", "tag": "Enemy", "shape": "sphere",
        "body": {"mass": 1, "gravity": false}, "collider": {"shape": "sphere", "radius": 0.1},
        "children": [{"name": "Trail", "shape": "box"}]}},
      "objects": [{"name": "A", "id": "a", "behaviours": [{"type": "Probe", "other": "$Shot"}]}]})");
    t.frames(1);
    // "$Shot" wires the field to the template itself, where "@" would name an object of the scene.
    Handle<GameObject> shotTemplate = probe(t, "A").other;
    // Spawning through a component copies the whole object, with its tag and child, and gives back
    // the same component on the copy. The copy can be read at once, before any frame runs.
    Handle<RigidBody> body =
        Objects::spawn(shotTemplate->getComponent<RigidBody>(), {1, 2, 3}, Quat{0, 0, 0, 0});
    ASSERT_TRUE(body.alive());
    GameObject& copy = *body->gameObject();
    EXPECT_EQ(copy.position(), (Vec3{1, 2, 3}));
    EXPECT_TRUE(copy.compareTag("Enemy"));
    EXPECT_EQ(copy.children().size(), 1u);
    EXPECT_FALSE(copy.isTemplate());
    body->addForce({350, 0, 0});
    Objects::destroy(copy.handle(), 0.5f);
    // 0.05 s of the half-second delay, with the one-step push of 350 * 0.02 = 7 already applied.
    t.frames(3);
    EXPECT_FLOAT_EQ(body->velocity().x, 7.0f);
    Time::setScale(0);
    // A full second of frames, twice the delay, adds nothing to the 0.05 s counted so far.
    t.frames(60);  // a delayed destroy waits in game time too
    EXPECT_TRUE(body.alive());
    Time::setScale(1);
    // 33 unfrozen frames in all, 0.55 s, just past the delay.
    t.frames(30);
    EXPECT_TRUE(body.isNone());
    EXPECT_FALSE(shotTemplate.isNone());  // the template itself stays
}

TEST(Spawning, ANoneTemplateFailsTheHookThatAskedForIt) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(kTwoProbes);
    t.frames(1);
    Probe& a = probe(t, "A");
    // guarded runs the lambda as if it were A's update, which is where the "Probe.update" in the
    // log comes from. An empty handle has no field name to report, so the message names the kind
    // of component expected instead.
    t.engine().guarded(&a, "update", [&] { Objects::spawn(Handle<RigidBody>(), {}, {}); });
    EXPECT_TRUE(t.logContains("Probe.update: a reference is none (expected a physics body)"));
}

}  // namespace
}  // namespace barrage

namespace barrage {
namespace {

TEST(ButtonKeys, AKeyPressesAndClicksOnTheWayDownAndReleasesOnTheWayUp) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(R"({"format": 1, "name": "keys", "objects": [
      {"name": "A", "id": "a", "behaviours": [{"type": "Probe"}]},
      {"name": "Button", "ui": {"type": "button", "keys": ["Space", "W"],
        "onPress": {"target": "@a", "call": "Probe.Press"}, "onRelease": {"target": "@a", "call": "Probe.Release"},
        "onClick": {"target": "@a", "call": "Probe.Click"}}},
      {"name": "Off", "ui": {"type": "button", "keys": ["X"], "interactable": false,
        "onClick": {"target": "@a", "call": "Probe.Click"}}}
    ]})");
    Probe& a = probe(t, "A");
    // Space is held over two frames while W is pressed and let go by one command, so each count of
    // 2 below is one per key. X belongs to a button that is not interactable and adds no click.
    t.play("at 1 hold Space\nat 3 release Space\nat 5 press W\nat 7 press X\nat 8 dump\n");
    EXPECT_EQ(a.presses, 2);
    EXPECT_EQ(a.clicks, 2);
    EXPECT_EQ(a.releases, 2);
}

TEST(UiActions, AClickOnAHeldButtonLeavesItHeldUntilItsRelease) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(R"({"format": 1, "name": "held", "objects": [
      {"name": "A", "id": "a", "behaviours": [{"type": "Probe"}]},
      {"name": "Button", "ui": {"type": "button",
        "onPress": {"target": "@a", "call": "Probe.Press"}, "onRelease": {"target": "@a", "call": "Probe.Release"},
        "onClick": {"target": "@a", "call": "Probe.Click"}}}
    ]})");
    Probe& a = probe(t, "A");
    // The click in the middle must neither press the button again nor let it go. One of the two
    // clicks is its own; the other belongs to the down and up around it.
    t.play("at 1 down Button\nat 2 click Button\nat 3 up Button\n");
    EXPECT_EQ(a.presses, 1);
    EXPECT_EQ(a.releases, 1);
    EXPECT_EQ(a.clicks, 2);
    // The release at frame 3 would complain like this had the click already let go of the button.
    EXPECT_FALSE(t.logContains("was not pressed"));
}

}  // namespace
}  // namespace barrage

namespace barrage {
namespace {

TEST(GameTime, AFreezeInAPhysicsStepStopsTheFramesRemainingSteps) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(R"({"format": 1, "name": "freeze", "objects": [
      {"name": "Gate", "position": [10, 5, 0], "scale": [1, 4, 4], "collider": {"trigger": true}},
      {"name": "Bullet", "position": [10, 5, 0], "body": {"mass": 1, "gravity": false, "velocity": [10, 0, 0]},
       "collider": {"shape": "sphere", "radius": 0.2}, "behaviours": [{"type": "Probe"}]}
    ]})");
    // Set before the first frame, since the bullet starts inside the gate and enters it in the
    // very first step.
    probe(t, "Bullet").freezeOnTrigger = true;
    t.frames(1, 0.04f);  // two physics steps' worth; the entry comes after the first
    EXPECT_EQ(probe(t, "Bullet").triggers, 1);
    EXPECT_EQ(Time::scale(), 0.0f);
    // One step of 0.02 s at 10 units per second gives 10.2; had the second step run, it would be
    // 10.4.
    EXPECT_NEAR(t.object("Bullet").position().x, 10.2f, 1e-4f);
}

TEST(FrameLoop, TheEndOfARunCallsEveryApplicationQuitHookOnce) {
    test::TestEngine t(registerProbe);
    t.loadSceneText(kTwoProbes);
    // Reaching the end of the script ends the run and calls the quit hooks, but the scene stays
    // loaded, so the Probes can still be read.
    t.play("at 3 dump\n");
    EXPECT_EQ(probe(t, "A").quits, 1);
    EXPECT_EQ(probe(t, "B").quits, 1);
}

}  // namespace
}  // namespace barrage
