// The cannon family through the real frame and real physics: when shots come, where the projectile
// and the sound copy appear, how the projectile is pushed, and where a failing shot stops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/scene/scene_loader.h"
#include "game/hazards/fire.h"
#include "game/register_classes.h"
#include "tests/game/hazard_support.h"

namespace barrage {
namespace {

using test::copiesNamed;
using test::expectNear;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = 0.02f;  // the scene's fixed physics step
constexpr float kMass = 2;
constexpr float kClip = 0.9f;  // cannon_shot.wav
// These three values are also written out in the scene text below and have to agree with it.
// Cannon and muzzle stand apart so that a mixed-up spawn place is noticed.
const Vec3 kCannonAt{-3, 1, 0};
const Vec3 kMuzzleAt{4, 3, 0};
const Vec3 kMuzzleTurn{30, 40, 10};

// One cannon at kCannonAt whose muzzle stands elsewhere, turned; a projectile template with no
// gravity (so its velocity shows the push alone) and sound templates with and without a clip.
std::string cannonScene(const std::string& cls, const std::string& fields) {
    return R"({"format": 1, "name": "cannon",
  "physics": {"gravity": [0, -9.81, 0], "fixedStep": 0.02, "maxStepsPerFrame": 5},
  "templates": {
    "Ball": {"name": "Ball", "tag": "Enemy", "shape": "sphere", "scale": [0.3, 0.3, 0.3],
             "collider": {"shape": "sphere", "trigger": true}, "body": {"mass": 2, "gravity": false, "ccd": true}},
    "Shot": {"name": "Shot", "active": false, "audio": {"clip": "cannon_shot"}},
    "Live": {"name": "Live", "audio": {"clip": "cannon_shot"}},
    "Mute": {"name": "Mute", "active": false},
    "Blank": {"name": "Blank", "active": false, "audio": {}}
  },
  "objects": [
    {"name": "Cannon", "id": "cannon", "position": [-3, 1, 0], "shape": "box",
     "behaviours": [{"type": ")" +
           cls + R"(", )" + fields + R"(}]},
    {"name": "Muzzle", "id": "muzzle", "position": [4, 3, 0], "rotation": [30, 40, 10]}
  ]})";
}

// Holds what differs between the three cannon classes, so that one set of tests can cover them
// all: the name of the sound field, the default wait and the axis of the push.
struct Family {
    const char* cls;
    const char* soundField;
    float waitDefault;
    bool forward;  // pushes along the muzzle's forward axis instead of its up axis
};

void PrintTo(const Family& f, std::ostream* os) { *os << f.cls; }

// Leaves out power and wait so that the class defaults apply. A test can append more fields,
// beginning with a comma.
std::string standardFields(const Family& f) {
    return std::string(R"("Fire": "$Ball", "where": "@muzzle", ")") + f.soundField + R"(": "$Shot")";
}

// Runs a cannon scene with an audio backend that records what is played. The record list is
// shared, so tests can read it while the engine owns the backend. It must stay declared before the
// engine, because members are initialized in order and the engine's initializer uses it.
struct CannonScene {
    std::shared_ptr<std::vector<test::PlayRecord>> plays = std::make_shared<std::vector<test::PlayRecord>>();
    test::TestEngine t{{}, nullptr, std::make_unique<test::RecordingAudio>(plays)};
    explicit CannonScene(const std::string& json) { t.loadSceneText(json); }

    std::size_t balls() { return copiesNamed(t, "Ball").size(); }
    std::size_t shots() { return copiesNamed(t, "Shot").size(); }
    double now() { return Time::time(); }
    // Frames of the headless length until a projectile appears; the count run.
    int framesUntilBall(int limit = 400) {
        // Counts from the projectiles already present, so a second call waits for the next shot
        // rather than finding the first one again.
        std::size_t before = balls();
        for (int i = 1; i <= limit; ++i) {
            t.frames(1);
            if (balls() > before) return i;
        }
        // Marks the test as failed without leaving it; the loop still ends, so a cannon that stays
        // silent cannot hang the run. At 1/60 s the default limit is about 6.7 s, several times
        // the longest default wait.
        ADD_FAILURE() << "no shot within " << limit << " frames";
        return limit;
    }
    GameObject& muzzle() { return t.object("Muzzle"); }
};

// Reads the muzzle as it stands now, so after a turn it has to be called again.
Vec3 axisOf(const Family& f, const GameObject& muzzle) { return f.forward ? muzzle.forward() : muzzle.up(); }

class CannonFamily : public ::testing::TestWithParam<Family> {};

TEST_P(CannonFamily, DeclaresItsFieldsInOrderWithTheirDefaults) {
    const Family& f = GetParam();
    test::TestEngine t;
    const ClassInfo* info = t.registry().find(f.cls);
    ASSERT_NE(info, nullptr);
    std::vector<std::string> names;
    // Names are gathered in declaration order, and the comparison below depends on that order as
    // well as on the names.
    for (const FieldInfo& field : info->fields) names.push_back(field.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Fire", "where", "power", "wait", f.soundField}));
    for (const FieldInfo& field : info->fields) EXPECT_TRUE(field.sceneSettable) << field.name;
    EXPECT_NE(info->routine("Cannon"), nullptr);
    auto made = info->create();
    // std::get throws if the field holds another type, so this pins the type float together with
    // the default value.
    EXPECT_EQ(std::get<float>(info->field("power")->get(*made)), 350.0f);
    EXPECT_EQ(std::get<float>(info->field("wait")->get(*made)), f.waitDefault);
}

TEST_P(CannonFamily, FirstShotComesWaitSecondsAfterStartNeverAtStart) {
    const Family& f = GetParam();
    CannonScene s(cannonScene(f.cls, standardFields(f)));
    // The first frame runs the start. The stretch below then stops a few frames short: a wait of
    // 1.5 s is about 90 frames, one of 0.5 s about 30.
    s.t.frames(1);
    EXPECT_EQ(s.balls(), 0u);
    EXPECT_EQ(s.shots(), 0u);
    // Just short of the wait: still nothing.
    s.t.frames(static_cast<int>(f.waitDefault / kFrame) - 3);
    EXPECT_EQ(s.balls(), 0u);
    EXPECT_EQ(s.shots(), 0u);
    s.framesUntilBall();
    // The shot comes on the first frame at which the wait is over, so it may be up to one frame
    // off the exact time.
    EXPECT_NEAR(s.now(), f.waitDefault, kFrame * 1.01);
    EXPECT_EQ(s.balls(), 1u);
    EXPECT_EQ(s.shots(), 1u);
}

TEST_P(CannonFamily, ProjectileTakesTheMuzzlePlaceAndIsPushedAlongItsAxisOnce) {
    const Family& f = GetParam();
    // Differs from the default of 350, so the velocity check also proves that the scene's value is
    // used.
    CannonScene s(cannonScene(f.cls, standardFields(f) + R"(, "power": 500)"));
    s.framesUntilBall();
    // Exactly one shot has been fired at this point, so the first copy is the one wanted.
    GameObject& ball = *copiesNamed(s.t, "Ball")[0];
    GameObject& shot = *copiesNamed(s.t, "Shot")[0];
    // The vector parts are compared; for a unit quaternion they fix the fourth part up to its
    // sign.
    const Quat turn = Quat::fromEulerDegrees(kMuzzleTurn);
    // Can be exact because it is read in the frame in which the projectile appears, before the
    // push has moved it.
    EXPECT_EQ(ball.position(), kMuzzleAt);
    expectNear({ball.rotation().x, ball.rotation().y, ball.rotation().z}, {turn.x, turn.y, turn.z}, 1e-6f,
               "the muzzle's rotation");
    EXPECT_EQ(shot.position(), kCannonAt) << "the sound comes from the cannon, not the muzzle";
    // The Shot template is inactive, so an active copy shows that the cannon switched it on.
    EXPECT_TRUE(shot.activeSelf());

    // Frames of exactly one physics step each: the push acts in the first one only.
    Vec3 axis = axisOf(f, s.muzzle());
    // Velocity gained from a force over one step is force / mass * step: 500 / 2 * 0.02 = 5 units
    // per second along the axis.
    Vec3 expected = axis * (500 / kMass * kStep);
    s.t.frames(1, kStep);
    expectNear(ball.getComponent<RigidBody>()->velocity(), expected, 1e-4f, "after one step");
    // Five more steps must leave the speed at 5; a push repeated in each step would bring it to
    // 30.
    s.t.frames(5, kStep);
    expectNear(ball.getComponent<RigidBody>()->velocity(), expected, 1e-4f, "no further push");
    // Up and forward differ for this turn, so the test tells the two axes apart.
    EXPECT_LT(dot(s.muzzle().up(), s.muzzle().forward()), 0.1f);
}

TEST_P(CannonFamily, MuzzleTurnedBetweenShotsChangesTheNextShot) {
    const Family& f = GetParam();
    CannonScene s(cannonScene(f.cls, standardFields(f)));
    s.framesUntilBall();
    // Place and rotation both change after the first shot, so a muzzle read once at the start and
    // remembered would fail.
    const Vec3 movedTo{1, 6, 2};
    const Quat newTurn = Quat::fromEulerDegrees({-50, 120, 0});
    s.muzzle().setPosition(movedTo);
    s.muzzle().setRotation(newTurn);
    s.framesUntilBall();
    // The second projectile is told apart by standing exactly at the new muzzle place, so the
    // order in which copies are listed does not matter.
    GameObject* second = nullptr;
    for (GameObject* b : copiesNamed(s.t, "Ball"))
        if (b->position() == movedTo) second = b;
    ASSERT_NE(second, nullptr) << "the second shot leaves from where the muzzle is now";
    s.t.frames(3, kStep);
    // With the default power this is 350 / 2 * 0.02 = 3.5 units per second, taken along the axis
    // after the turn.
    Vec3 expected = axisOf(f, s.muzzle()) * (350 / kMass * kStep);
    expectNear(second->getComponent<RigidBody>()->velocity(), expected, 1e-4f, "pushed along the new axis");
}

TEST_P(CannonFamily, FrozenTimeHoldsTheWaitWhichThenRunsOn) {
    const Family& f = GetParam();
    CannonScene s(cannonScene(f.cls, standardFields(f)));
    // Freeze two thirds of the way through the first wait.
    while (s.now() < f.waitDefault * 2 / 3) s.t.frames(1);
    // For a 1.5 s wait the freeze begins at about 1.0 s, leaving 0.5 s to run.
    const double frozenAt = s.now();
    Time::setScale(0);
    // Ten seconds of frames, longer than any of the waits, so a timer running on real time would
    // fire here.
    s.t.frames(600);
    EXPECT_EQ(s.balls(), 0u);
    EXPECT_EQ(s.shots(), 0u);
    Time::setScale(1);
    s.framesUntilBall();
    // Game time stood still during the freeze, so the shot still falls at the wait on the game
    // clock. A wait begun anew would end at about 2.5 s instead of 1.5 s.
    EXPECT_NEAR(s.now(), f.waitDefault, kFrame * 1.01) << "the wait resumed where it stood";
    EXPECT_GT(s.now(), frozenAt);
}

TEST_P(CannonFamily, DestroyedCannonFiresNoMoreWhileItsSoundCopiesStillGoOnTime) {
    const Family& f = GetParam();
    CannonScene s(cannonScene(f.cls, standardFields(f)));
    s.framesUntilBall();
    const double shotAt = s.now();
    // Destroyed right after its first shot, while the sound copy still has nearly its whole clip
    // to run.
    Objects::destroy(s.t.find("Cannon"));
    s.t.frames(1);
    ASSERT_TRUE(s.t.find("Cannon").isNone());
    // The copy outlives the cannon, so its removal must not hang on the cannon's own life.
    ASSERT_EQ(s.shots(), 1u);
    while (s.shots() == 1 && s.now() < shotAt + 5) s.t.frames(1);
    // The loop above also ends five seconds after the shot, so a copy that stayed for good fails
    // here instead of looping on.
    EXPECT_NEAR(s.now() - shotAt, kClip, kFrame * 1.01) << "removed after the clip's length";
    // Ten more seconds would hold at least six further waits, enough to show up a cannon still
    // firing.
    s.t.frames(600);
    EXPECT_EQ(s.balls(), 1u);
    EXPECT_EQ(s.shots(), 0u);
    // Losing the cannon in the middle of its routine must not be reported as an error.
    EXPECT_TRUE(s.t.logLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Classes, CannonFamily,
                         ::testing::Values(Family{"fire", "Cannons", 1.5f, false},
                                           Family{"fire1", "Cannons", 0.5f, false},
                                           Family{"Fire2", "Cannon2", 1.5f, true}),
                         [](const auto& instance) { return std::string(instance.param.cls); });

// ---- fire1's short period: its sound copies overlap ----

TEST(CannonSound, EveryShotIsHeardOnceFromTheCannonAndEachCopyGoesAfterItsOwnClip) {
    CannonScene s(cannonScene("fire1", R"("Fire": "$Ball", "where": "@muzzle", "Cannons": "$Shot")"));
    // First and last sightings by object id, which tells copies of the same name apart.
    std::map<std::uint64_t, double> bornAt, goneAt;  // by serial number
    std::set<std::uint64_t> seen;
    std::size_t mostAlive = 0;
    // Ends just after the eighth shot at 4.0 s and well before the ninth at 4.5 s.
    while (s.now() < 4.05) {
        s.t.frames(1);
        std::set<std::uint64_t> alive;
        for (GameObject* shot : copiesNamed(s.t, "Shot")) {
            std::uint64_t id = shot->id();
            alive.insert(id);
            // insert reports true on the first sighting, so the birth time is written once and not
            // moved by later frames.
            if (seen.insert(id).second) bornAt[id] = s.now();
        }
        for (std::uint64_t id : seen)
            if (!alive.count(id) && !goneAt.count(id)) goneAt[id] = s.now();
        // Tracks the largest overlap seen in any frame, which the count after the loop could miss.
        mostAlive = std::max(mostAlive, alive.size());
    }
    // Shots at 0.5, 1.0 ... 4.0: eight.
    EXPECT_EQ(bornAt.size(), 8u);
    EXPECT_EQ(s.balls(), 8u);
    // The copy of 0.5 s lasts until 1.4 s and overlaps the one of 1.0 s, but is gone before the
    // one of 1.5 s appears, so two is the most.
    EXPECT_EQ(mostAlive, 2u) << "a 0.9 s clip every 0.5 s";
    int n = 0;
    // The map is walked by rising id, so the numbering relies on later copies having higher ids.
    for (const auto& [id, born] : bornAt) {
        EXPECT_NEAR(born, 0.5 * ++n, kFrame * 1.01) << "shot " << n;
        // Copies still playing when the loop ended have no removal time and are skipped here;
        // their number is checked below.
        if (goneAt.count(id)) {
            EXPECT_NEAR(goneAt[id] - born, kClip, kFrame * 1.01) << "shot " << n;
        }
    }
    // The copy of 3.0 s goes at about 3.9 s, inside the loop. That of 3.5 s would last until about
    // 4.4 s, past its end, so 8 - 2 = 6 have gone.
    EXPECT_EQ(goneAt.size(), 6u) << "those of 3.5 s and 4.0 s are still playing";

    // Heard once each, where the cannon stands (the source starts itself on activation).
    EXPECT_EQ(s.plays->size(), 8u);
    std::set<std::uint32_t> voices;
    for (const test::PlayRecord& p : *s.plays) {
        voices.insert(p.voice);
        // Checked for every play: the sound belongs to the cannon's place although the projectile
        // starts at the muzzle.
        EXPECT_EQ(p.position, kCannonAt);
    }
    EXPECT_EQ(voices.size(), 8u) << "one voice per copy";
}

TEST(CannonSound, ASoundTemplateThatIsAlreadyActiveIsStillHeardOncePerShot) {
    CannonScene s(cannonScene("fire", R"("Fire": "$Ball", "where": "@muzzle", "Cannons": "$Live")"));
    while (s.now() < 3.2) s.t.frames(1);
    // By 3.2 s the shots of 1.5 s and 3.0 s have been fired.
    EXPECT_EQ(s.balls(), 2u);
    EXPECT_EQ(s.plays->size(), 2u) << "played when spawned live; switching it on again plays nothing more";
    // The first copy ended at about 2.4 s; the second plays until about 3.9 s and is the one left.
    EXPECT_EQ(copiesNamed(s.t, "Live").size(), 1u) << "the first copy went after its clip";
}

// ---- Failures: each stops at its action ----

struct FailureCase {
    const char* name;
    const char* fields;
    const char* soundCopy;  // the name of the sound copy, or "" when none is spawned
    bool copyRemoved;       // the sound copy goes after the clip's length
    // Looked for in the same log line as "fire.Cannon: ", so the message must come from that
    // routine and name the missing thing.
    const char* logFragment;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CannonFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CannonFailure, StopsAtTheFailingActionKeepingWhatCameBefore) {
    const FailureCase& c = GetParam();
    CannonScene s(cannonScene("fire", c.fields));
    // Past the first shot and its clip, short of the second shot at 3 s.
    while (s.now() < 2.8) s.t.frames(1);
    EXPECT_EQ(s.balls(), 0u) << "no projectile";
    std::size_t copies = *c.soundCopy ? copiesNamed(s.t, c.soundCopy).size() : 0;
    std::size_t total = s.shots() + copiesNamed(s.t, "Mute").size() + copiesNamed(s.t, "Blank").size();
    if (!*c.soundCopy) {
        EXPECT_EQ(total, 0u) << "nothing spawned";
    } else if (c.copyRemoved) {
        EXPECT_EQ(copies, 0u) << "spawned, then removed after the clip";
        EXPECT_EQ(s.plays->size(), 1u) << "spawned and heard";
    } else {
        ASSERT_EQ(copies, 1u) << "spawned and never removed";
        EXPECT_TRUE(copiesNamed(s.t, c.soundCopy)[0]->activeSelf()) << "activated";
    }
    // The failure went to the log, naming the cannon's routine.
    std::size_t errors = 0;
    for (const LogLine& l : s.t.logLines())
        if (l.text.find("fire.Cannon: ") != std::string::npos &&
            l.text.find(c.logFragment) != std::string::npos)
            ++errors;
    EXPECT_EQ(errors, 1u) << "one error for the one failed shot";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CannonFailure,
    ::testing::Values(
        FailureCase{"SoundTemplateUnset", R"("Fire": "$Ball", "where": "@muzzle")", "", false,
                    "Cannons is none"},
        FailureCase{"NoAudioSource", R"("Fire": "$Ball", "where": "@muzzle", "Cannons": "$Mute")", "Mute",
                    false, "expected an audio source"},
        FailureCase{"AudioSourceWithoutClip", R"("Fire": "$Ball", "where": "@muzzle", "Cannons": "$Blank")",
                    "Blank", false, "expected an audio clip"},
        FailureCase{"MuzzleUnset", R"("Fire": "$Ball", "Cannons": "$Shot")", "Shot", true, "where is none"},
        FailureCase{"ProjectileTemplateUnset", R"("where": "@muzzle", "Cannons": "$Shot")", "Shot", true,
                    "Fire is none"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// What a level designer expects of a broken cannon: it keeps trying, one wait apart, each try
// logged once, and fires as soon as its muzzle is back.
TEST(CannonFailure, ABrokenCannonTriesAgainEachWaitAndFiresOnceItsMuzzleIsSet) {
    CannonScene s(cannonScene("fire", R"("Fire": "$Ball", "Cannons": "$Shot")"));
    while (s.now() < 4.6) s.t.frames(1);  // tries at 1.5, 3.0 and 4.5 s
    // One line for each of the three tries, so a failed shot neither ends the routine nor makes it
    // retry before the next wait.
    EXPECT_EQ(s.t.logCount("fire.Cannon: where is none (expected an object)"), 3u);
    EXPECT_EQ(s.plays->size(), 3u) << "the sound of each try comes before the muzzle is read";
    EXPECT_EQ(s.balls(), 0u);
    // Set on the running component; the next try must read the field anew for this to have an
    // effect.
    s.t.object("Cannon").getComponent<game::fire>()->where = s.t.find("Muzzle");
    s.framesUntilBall();
    // The last failed try was at 4.5 s, so the next one comes at 4.5 + 1.5 = 6.0 s; setting the
    // muzzle does not bring it forward.
    EXPECT_NEAR(s.now(), 6.0, kFrame * 1.01);
    EXPECT_EQ(s.t.logCount("fire.Cannon: where is none (expected an object)"), 3u);
}

TEST(CannonFailure, DestroyedMuzzleFiresNothingButTheSound) {
    CannonScene s(cannonScene("Fire2", R"("Fire": "$Ball", "where": "@muzzle", "Cannon2": "$Shot")"));
    // Goes before the first shot, so the reference was set by the scene but its object is dead
    // when it is read.
    Objects::destroy(s.t.find("Muzzle"));
    while (s.now() < 1.6) s.t.frames(1);
    EXPECT_EQ(s.balls(), 0u);
    // At 1.6 s the copy from 1.5 s is still playing, so it is there to be counted.
    EXPECT_EQ(s.shots(), 1u);
    // A destroyed object is reported in the same words as a reference that was never set.
    EXPECT_TRUE(s.t.logContains("where is none"));
}

// Cannons of two classes firing every frame, their shots never removed: the scene fills to its
// limit and stays there, each template refused for each class is one error line however often it
// is refused, and the game goes on; once copies go, the cannons fire again.
TEST(CannonLimit, ARunawayCannonFillsTheSceneToItsLimitWithOneLinePerRefusedKind) {
    // Small projectiles with no sweep, which never overlap: what is tested is the count.
    std::string json =
        cannonScene("fire", R"("Fire": "$Dot", "where": "@muzzle", "Cannons": "$Shot", "wait": 0.0001)");
    json.insert(json.find("\n    \"Shot\""), R"(
    "Dot": {"name": "Dot", "collider": {"shape": "sphere", "radius": 0.01, "trigger": true}, "body": {"gravity": false}},)");
    std::string more;
    for (int i = 0; i < 6; ++i)
        more += std::string(R"(, {"name": "Other )") + std::to_string(i) + R"(", "behaviours": [{"type": ")" +
                (i < 3 ? "fire1" : "fire") +
                R"(", "Fire": "$Dot", "where": "@muzzle", "Cannons": "$Live", "wait": 0.0001}]})";
    json.insert(json.rfind("\n  ]}"), more);
    CannonScene c(json);
    Engine& engine = c.t.engine();
    const std::size_t limit = kMaxSpawnedObjects;
    // Seven cannons, a projectile each a frame that stays and a sound that goes after 54 frames.
    c.t.frames(int(limit / 7) + 60);
    EXPECT_GE(engine.spawnedObjects(), limit - 2);
    EXPECT_LE(engine.spawnedObjects(), limit);
    c.t.frames(120);
    EXPECT_LE(engine.spawnedObjects(), limit);
    EXPECT_NEAR(Time::time(), (limit / 7 + 180) * kFrame, 0.01);  // the game went on

    // A shot that takes the last place for its sound has its projectile refused: at most the two
    // templates of each cannon class.
    std::set<std::pair<std::string, std::string>> kinds;
    std::size_t lines = 0;
    for (const LogLine& l : c.t.logLines()) {
        if (l.text.find("cannot spawn") == std::string::npos) continue;
        ++lines;
        const std::string cls = l.text.substr(0, l.text.find('.'));
        const std::size_t quote = l.text.find('"') + 1;
        const std::string copied = l.text.substr(quote, l.text.find('"', quote) - quote);
        kinds.insert({cls, copied});
        EXPECT_TRUE(cls == "fire" || cls == "fire1") << l.text;
        EXPECT_TRUE(copied == "Dot" || copied == "Shot" || copied == "Live") << l.text;
        EXPECT_EQ(l.text.rfind(cls + ".Cannon: cannot spawn a copy of \"" + copied + "\" for \"", 0), 0u)
            << l.text;
        const std::string tail =
            "\": the scene already holds 2000 spawned objects, the most it may (further "
            "refusals of it to " +
            cls + " are not logged)";
        EXPECT_EQ(l.text.substr(l.text.size() - std::min(l.text.size(), tail.size())), tail) << l.text;
    }
    EXPECT_EQ(lines, kinds.size()) << "a refusal was logged twice";
    EXPECT_TRUE(kinds.count({"fire1", "Live"}) || kinds.count({"fire1", "Dot"}));
    EXPECT_TRUE(kinds.count({"fire", "Shot"}) || kinds.count({"fire", "Live"}) ||
                kinds.count({"fire", "Dot"}));

    // Room again: shots come.
    const std::vector<GameObject*> dots = copiesNamed(c.t, "Dot");
    for (GameObject* dot : dots) Objects::destroy(dot->handle());
    c.t.frames(2);
    EXPECT_GT(copiesNamed(c.t, "Dot").size(), 0u);
    EXPECT_LT(copiesNamed(c.t, "Dot").size(), dots.size());
}

// `barrage check` warns about a cannon that fires every frame and about one whose shots nothing
// removes; the scene stays valid.
TEST(CannonLimit, TheCheckWarnsAboutRunawayCannons) {
    struct Case {
        const char* name;
        const char* fields;   // of a `fire1` cannon (default wait 0.5)
        const char* remover;  // in the projectile template, or ""
        std::vector<std::string> warnings;
    };
    const std::string everyFrame =
        "t.json: /objects/0/behaviours/0: fire1 repeats every 0.0001 s, less than a frame (1/60 s): it "
        "spawns a copy "
        "every frame";
    const std::string pileUp =
        "t.json: /objects/0/behaviours/0: fire1 spawns \"Ball\" again and again and nothing removes its "
        "copies: they "
        "pile up until the scene holds 2000 spawned objects, then further copies are refused";
    const Case cases[] = {
        {"shipped kind", "", R"({"type": "Destroy"})", {}},
        {"every frame", R"(, "wait": 0.0001)", R"({"type": "Destroy"})", {everyFrame}},
        {"never removed", R"(, "wait": 2)", "", {pileUp}},
        {"removed by Destroyball", "", R"({"type": "Destroyball"})", {}},
        {"both", R"(, "wait": 0.0001)", "", {everyFrame, pileUp}},
    };
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("barrage-check-cannon-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Registry registry;
    game::registerGameClasses(registry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = std::string(R"({"format": 1, "name": "t", "templates": {
            "Ball": {"name": "Ball", "collider": {"shape": "sphere", "trigger": true}, "body": {"gravity": false},
                     "behaviours": [)") +
                                 c.remover + R"(]},
            "Shot": {"name": "Shot", "active": false}},
          "objects": [{"name": "Cannon", "behaviours": [{"type": "fire1", "Fire": "$Ball", "where": "@m",
                       "Cannons": "$Shot")" +
                                 c.fields + R"(}]},
                      {"name": "Muzzle", "id": "m"}]})";
        std::ofstream(dir / "t.json") << json;
        LoadErrors errors;
        EXPECT_TRUE(checkScenes({(dir / "t.json").string()}, registry, errors)) << errors.lines.front();
        std::vector<std::string> expected;
        for (const std::string& w : c.warnings) expected.push_back((dir / w).string());
        EXPECT_EQ(errors.warnings, expected);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace barrage
