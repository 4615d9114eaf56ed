// The rules of routines, delayed calls and the time scale (docs/time.md), pinned case by case.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

// Drives a test engine frame by frame and checks when routines and delayed calls run, stand still,
// fail and end, and which time scales are accepted. Fixture loads a scene whose object Parent/A
// carries one or two Timed behaviours, set up by the JSON fields a test passes in. Timed then
// counts: attempt() before a routine touches its reference, step() once it got past that or past a
// wait, Called() for delayed calls. Tests start work through start() or the inNextUpdate hook,
// advance whole frames of kFrame seconds, and read the counters, or the static maps once the
// behaviour is gone.
constexpr float kFrame = 1.0f / 60.0f;

// A behaviour with a cannon's shape: a field named `wait`, a muzzle reference, and routines that
// touch the muzzle before or after their first wait.
class Timed : public Behaviour {
public:
    // Keyed by label, so two Timed behaviours on one object are counted apart. Being static, the
    // maps would also carry counts from one case into the next; Fixture clears them.
    static inline std::map<std::string, std::int32_t> stepsOf, callsOf;  // outlive the behaviour
    std::string label = "A";
    float wait = 0.5f;
    Handle<GameObject> where;
    std::string atStart;      // a routine started at start
    bool undeclared = false;  // ... from a Routine object rather than by name
    bool invokeAtStart = false;
    std::int32_t attempts = 0, steps = 0, calls = 0, startFinished = 0;
    std::vector<double> attemptTimes;
    std::function<void(Timed&)> inNextUpdate;

    static void describe(ClassBuilder<Timed>& c) {
        c.field("label", &Timed::label);
        c.field("wait", &Timed::wait);
        c.field("where", &Timed::where);
        c.field("atStart", &Timed::atStart);
        c.field("undeclared", &Timed::undeclared);
        c.field("invokeAtStart", &Timed::invokeAtStart);
        c.routine("Cannon", &Timed::Cannon);
        c.routine("TouchFirst", &Timed::TouchFirst);
        c.routine("Wait", &Timed::Wait);
        c.routine("Frame", &Timed::Frame);
        c.routine("Count", &Timed::Count);
        c.routine("Tick", &Timed::Tick);
        c.operation("Called", &Timed::Called);
    }
    void start() override {
        // A Routine object carries no declared name, so its failures are logged as
        // "Timed.routine", while startRoutine(atStart) gives "Timed.Cannon" or "Timed.TouchFirst".
        // The choice also decides what follows a failure: the tests below expect a named routine
        // to be tried again and an unnamed one to end.
        if (undeclared)
            startRoutine(atStart == "TouchFirst" ? TouchFirst() : Cannon());
        else if (!atStart.empty())
            startRoutine(atStart);
        if (invokeAtStart) invoke("Called", wait);
        ++startFinished;  // the hook goes on whatever became of the routine
    }
    void update() override {
        // The hook is taken out of its slot before it runs, so it fires in one update, not in
        // each, and could set a new hook without losing it.
        if (auto fn = std::exchange(inNextUpdate, nullptr)) fn(*this);
    }
    void attempt() {
        ++attempts;
        attemptTimes.push_back(Time::time());
    }
    void step() {
        ++steps;
        ++stepsOf[label];
    }
    // Waits first, then fires: a broken muzzle fails the step after the wait.
    Routine Cannon() {
        // With where unset, the access through the handle fails, so attempts goes up and steps
        // doesn't. That difference is how the tests tell a failed round from a finished one.
        for (;;) {
            co_await waitSeconds(wait);
            attempt();
            where->setPosition(where->position());
            step();
        }
    }
    // Touches the muzzle before its first wait: a broken muzzle fails the very first step.
    Routine TouchFirst() {
        for (;;) {
            attempt();
            where->setPosition(where->position());
            step();
            co_await waitSeconds(wait);
        }
    }
    Routine Wait() {
        co_await waitSeconds(wait);
        step();
    }
    Routine Frame() {
        co_await nextFrame();
        step();
    }
    Routine Count() {
        step();
        co_await waitSeconds(wait);
        step();
    }
    Routine Tick() {
        for (;;) {
            co_await waitSeconds(wait);
            step();
        }
    }
    void Called() {
        ++calls;
        ++callsOf[label];
    }
};

void registerTimed(Registry& r) { r.add<Timed>("Timed"); }

// `fields` are the scene fields of the behaviour on Parent/A.
std::string scene(const std::string& fields, const std::string& second = "") {
    // Without fields the entry is just {"type": "Timed"}; the comma is added when fields follow,
    // since JSON allows no trailing one. The Muzzle object has an id so that a field can refer to
    // it as "@muzzle".
    std::string behaviours = R"({"type": "Timed")" + (fields.empty() ? "" : ", " + fields) + "}";
    if (!second.empty()) behaviours += R"(, {"type": "Timed", )" + second + "}";
    return R"({"format": 1, "name": "routines", "objects": [
      {"name": "Parent", "children": [{"name": "A", "behaviours": [)" +
           behaviours + R"(]}]},
      {"name": "Muzzle", "id": "muzzle"}
    ]})";
}

struct Fixture {
    test::TestEngine t{registerTimed};
    explicit Fixture(const std::string& fields, const std::string& second = "") {
        // Cleared before the scene is loaded, so that no count made by a start() is wiped.
        Timed::stepsOf.clear();
        Timed::callsOf.clear();
        t.loadSceneText(scene(fields, second));
    }
    // Looks the behaviour up anew on each call. It dereferences the result, so it can't be used
    // once Parent/A or its behaviour has been destroyed; the test that destroys them reads stepsOf
    // and callsOf.
    Timed& a() { return *t.object("Parent/A").getComponent<Timed>(); }
};

TEST(RoutineRules, WaitsRunInGameTimeAndNothingResumesAtScaleZero) {
    struct Case {
        const char* what;
        float scale;                        // while the routine or call begins and for framesAtScale
        std::function<void(Timed&)> begin;  // in an update hook
        int framesAtScale;                  // after the frame it began in
        int expectedAtScale;                // steps + calls
        int framesAtOne;
        int expectedAfter;
    };
    auto routine = [](const char* name, float wait = 0.5f) {
        return [name, wait](Timed& t) {
            t.wait = wait;
            t.startRoutine(name);
        };
    };
    auto call = [](float delay) { return [delay](Timed& t) { t.invoke("Called", delay); }; };
    const Case cases[] = {
        {"the first step runs at once, even frozen", 0, routine("Count"), 300, 1, 30, 2},
        {"a 0.5 s wait takes 30 frames at scale 1", 1, routine("Wait"), 29, 0, 1, 1},
        {"... and 60 frames at scale 0.5", 0.5f, routine("Wait"), 59, 0, 1, 1},
        {"a 0.5 s wait stands still at scale 0", 0, routine("Wait"), 300, 0, 30, 1},
        {"a zero wait stands still at scale 0", 0, routine("Wait", 0), 300, 0, 1, 1},
        {"a zero delayed call stands still at scale 0", 0, call(0), 300, 0, 1, 1},
        {"a next-frame wait stands still at scale 0", 0, routine("Frame"), 300, 0, 1, 1},
        {"a 0.5 s delayed call stands still at scale 0", 0, call(0.5f), 300, 0, 30, 1},
        {"a next-frame wait ends in the next frame, not this one", 1, routine("Frame"), 0, 0, 1, 1},
        {"a zero wait begun in an update ends in that frame's routine step", 1, routine("Wait", 0), 0, 1, 0,
         1},
        {"a zero delayed call asked in an update runs in that frame", 1, call(0), 0, 1, 0, 1},
        {"a negative delay is no delay", 1, call(-3), 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f("");
        Time::setScale(c.scale);
        f.a().inNextUpdate = c.begin;
        // The hook runs in this frame, and the counted frames follow. For the 0.5 s wait at scale
        // 1, 29 frames make 29/60 s and nothing has run; one more makes 30/60 s and the step
        // comes. At scale 0.5, 59 frames make 59/120 s, and the last one, at scale 1, passes the
        // half second.
        f.t.frames(1);
        f.t.frames(c.framesAtScale);
        EXPECT_EQ(f.a().steps + f.a().calls, c.expectedAtScale);
        Time::setScale(1);
        f.t.frames(c.framesAtOne);
        EXPECT_EQ(f.a().steps + f.a().calls, c.expectedAfter);
        EXPECT_TRUE(f.t.logLines().empty());
    }
}

TEST(RoutineRules, AFailedStepIsLoggedOnceWithClassRoutineAndFieldAndTheRoutineGoesOn) {
    struct Case {
        const char* what;
        std::string fields;
        int frames;
        int attempts;      // each one failed
        double spacing;    // seconds between attempts (0: not checked)
        std::string line;  // logged once per attempt
    };
    const std::string none = "where is none (expected an object)";
    const Case cases[] = {
        // A broken cannon keeps trying, one wait apart, as a level designer would expect.
        {"a declared routine starts over: its next wait begins", R"("atStart": "Cannon", "wait": 0.5)", 100,
         3, 0.5, "Timed.Cannon: " + none},
        {"... whatever its wait", R"("atStart": "Cannon", "wait": 0.25)", 100, 6, 0.25,
         "Timed.Cannon: " + none},
        {"an undeclared routine ends", R"("atStart": "Cannon", "undeclared": true)", 100, 1, 0,
         "Timed.routine: " + none},
        // A first step that fails inside start is the routine's failure: start goes on.
        {"a declared routine whose first step fails tries again each frame", R"("atStart": "TouchFirst")", 3,
         3, kFrame, "Timed.TouchFirst: " + none},
        {"an undeclared one ends there", R"("atStart": "TouchFirst", "undeclared": true)", 3, 1, 0,
         "Timed.routine: " + none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.fields);
        // 100 frames are about 1.67 s: with a wait of 0.5 the attempts fall near 0.5, 1.0 and 1.5
        // s, with 0.25 there are six, up to 1.5 s. The next, at 2.0 or 1.75 s, is out of reach.
        f.t.frames(c.frames);
        Timed& a = f.a();
        EXPECT_EQ(a.startFinished, 1);
        EXPECT_EQ(a.steps, 0);
        EXPECT_EQ(a.attempts, c.attempts);
        EXPECT_EQ(f.t.logCount(c.line), std::size_t(c.attempts));
        EXPECT_EQ(f.t.logLines().size(), std::size_t(c.attempts));
        if (c.spacing > 0) {
            // A wait ends on a frame, not between two, so the spacing may be off by about one
            // frame.
            for (std::size_t i = 1; i < a.attemptTimes.size(); ++i)
                EXPECT_NEAR(a.attemptTimes[i] - a.attemptTimes[i - 1], c.spacing, kFrame * 1.01)
                    << "attempt " << i;
        }
    }
}

TEST(RoutineRules, ARoutineThatFailedComesRightOnceItsReferenceIsSet) {
    for (const char* routine : {"Cannon", "TouchFirst"}) {
        SCOPED_TRACE(routine);
        Fixture f(std::string(R"("atStart": ")") + routine + R"(", "wait": 0.5)");
        f.t.frames(35);  // failed at least once
        ASSERT_GE(f.a().attempts, 1);
        EXPECT_EQ(f.a().steps, 0);
        f.a().where = f.t.find("Muzzle");
        // Cannon failed around frame 30 and tries again around frame 60, which frame 66 is past.
        // TouchFirst tries each frame, succeeds at once and may have stepped twice by then, hence
        // at least one step rather than exactly one.
        f.t.frames(31);
        EXPECT_GE(f.a().steps, 1);
        std::int32_t steps = f.a().steps;
        f.t.frames(30);  // one wait more: one step more
        EXPECT_EQ(f.a().steps, steps + 1);
    }
}

TEST(RoutineRules, AnUnknownRoutineOrOperationNameRunsNothingAndLogsNothing) {
    Fixture f(R"("atStart": "Canon", "where": "@muzzle")");
    f.a().inNextUpdate = [](Timed& t) {
        t.startRoutine("");
        t.invoke("Caled", 0);
    };
    f.t.frames(120);
    EXPECT_EQ(f.a().startFinished, 1);
    EXPECT_EQ(f.a().attempts + f.a().steps + f.a().calls, 0);
    EXPECT_TRUE(f.t.logLines().empty());
}

TEST(RoutineRules, RoutinesAndDelayedCallsEndWithTheirObjectAndWithTheirBehaviour) {
    struct Case {
        const char* what;
        std::function<void(test::TestEngine&)> destroy;
        bool secondGoesOn;  // the other behaviour on the same object
    };
    // The first behaviour in the scene sets no label and so keeps the default "A"; the second is
    // labelled "B" and must survive.
    auto behaviourA = [](test::TestEngine& t) {
        for (const auto& h : t.object("Parent/A").behaviours())
            if (auto* b = dynamic_cast<Timed*>(h.get()); b && b->label == "A") Objects::destroy(h);
    };
    const Case cases[] = {
        {"its object destroyed", [](test::TestEngine& t) { Objects::destroy(t.find("Parent/A")); }, false},
        {"a parent destroyed", [](test::TestEngine& t) { Objects::destroy(t.find("Parent")); }, false},
        {"the behaviour destroyed on its own", behaviourA, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(R"("atStart": "Tick", "invokeAtStart": true, "wait": 0.5)",
                  R"("label": "B", "atStart": "Tick", "wait": 0.5)");
        // 15 of the 30 frames a wait takes: the routines and the call are pending, and nothing has
        // been counted yet.
        f.t.frames(15);
        c.destroy(f.t);
        f.t.frames(120);
        EXPECT_EQ(Timed::stepsOf["A"], 0);
        EXPECT_EQ(Timed::callsOf["A"], 0);
        if (c.secondGoesOn)
            EXPECT_EQ(Timed::stepsOf["B"], 4);  // 135 frames: one step each 30
        else
            EXPECT_EQ(Timed::stepsOf["B"], 0);
        EXPECT_TRUE(f.t.logLines().empty());
    }
}

TEST(RoutineRules, AnInactiveOwnersRoutinesAndDelayedCallsStandStillAndGoOnWhereTheyStood) {
    for (const char* off : {"Parent/A", "Parent"}) {
        SCOPED_TRACE(std::string(off) + " switched off");
        Fixture f(R"("atStart": "Tick", "invokeAtStart": true, "wait": 0.5)");
        f.t.frames(15);  // half of each wait gone
        f.t.object(off).setActive(false);
        f.t.frames(120);  // long past when the wait would have run out
        EXPECT_EQ(f.a().steps + f.a().calls, 0);
        f.t.object(off).setActive(true);
        // 15 + 10 = 25 frames of active time, short of the 30 needed. Ten more make 35, enough for
        // one step and one call, whereas waits begun afresh would have had 20 of 30.
        f.t.frames(10);  // the waits did not run out while it was off...
        EXPECT_EQ(f.a().steps + f.a().calls, 0);
        f.t.frames(10);  // ...nor did they start over: they kept the half they had left
        EXPECT_EQ(f.a().steps, 1);
        EXPECT_EQ(f.a().calls, 1);
    }
}

TEST(RoutineRules, TheTimeScaleRefusesWhatWouldPoisonTheClock) {
    struct Case {
        float value;
        const char* text;  // as logged; empty: accepted
        float expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), "nan", 0.5f},
        {inf, "inf", 0.5f},
        {-inf, "-inf", 0.5f},
        {-1, "-1", 0.5f},
        {-1e-6f, "-1e-06", 0.5f},
        {0, "", 0},
        {-0.0f, "", 0},
        {2, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Fixture f("");
        // A value that none of the accepted cases set, so a refusal shows as 0.5 staying in place.
        Time::setScale(0.5f);
        Time::setScale(c.value);
        EXPECT_EQ(Time::scale(), c.expected);
        // -0.0 equals 0 in the comparison above, so the sign bit needs a check of its own: -0.0 is
        // accepted but must be stored as plain 0.
        EXPECT_FALSE(std::signbit(Time::scale()));
        if (*c.text) {
            ASSERT_EQ(f.t.logLines().size(), 1u);
            EXPECT_EQ(f.t.logLines()[0].level, LogLevel::Error);
            EXPECT_EQ(f.t.logLines()[0].text,
                      std::string("Time.setScale(") + c.text +
                          ") refused: the time scale is a finite number of 0 or more; "
                          "it stays 0.5");
        } else {
            EXPECT_TRUE(f.t.logLines().empty());
        }
        // One second of frames: game time comes to 0.5 s when the scale stayed at 0.5, 2 s at
        // scale 2 and 0 at scale 0.
        f.t.frames(60);
        EXPECT_TRUE(std::isfinite(Time::time()));
        EXPECT_NEAR(Time::time(), 60 * kFrame * c.expected, 1e-5);
    }
}

}  // namespace
}  // namespace barrage
