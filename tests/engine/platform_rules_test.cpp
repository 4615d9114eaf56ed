// What platform/ lets a behaviour do, and what it refuses: copies of engine-owned things, handles
// seen as something they do not refer to, faults that are the engine's own.
#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

// A family sharing one implementation, the way the cannons do.
class CannonBase : public Behaviour {
public:
    // In a scene this names a template ("$Ball"), not a live object: the code here only copies it,
    // and the handle spawn returns is the copy's body.
    Handle<RigidBody> Fire;
    Handle<GameObject> where;
    // The weakest of three sources: a derived constructor may replace 1.5, and a scene value
    // replaces either. Armed ends with 0.2 from its scene, Unarmed with fire1's 0.5.
    float wait = 1.5f;
    std::int32_t shots = 0;

    // The routine is found by its name, so a derived class's describe has to register "Cannon"
    // under this same text.
    void start() override { startRoutine("Cannon"); }
    // Waits before the first shot, so nothing is fired at time zero, and reads wait again on each
    // turn, so a change to it counts from the next wait on.
    Routine Cannon() {
        for (;;) {
            co_await waitSeconds(wait);
            // Counted before the spawn: when Fire is none the attempt still counts, which is why
            // Unarmed is expected to reach 1 shot without ever having a ball.
            ++shots;
            Handle<RigidBody> copy = Objects::spawn(Fire, where->position(), where->rotation());
            copy->addForce({0, 350, 0});
        }
    }
    void Shoot() { Objects::spawn(Fire, {}, {}); }
};

class fire : public CannonBase {
public:
    // The strings are the keys a scene uses. The members belong to CannonBase, so the builder must
    // accept pointers to members of a base class.
    static void describe(ClassBuilder<fire>& c) {
        c.field("Fire", &CannonBase::Fire);
        c.field("where", &CannonBase::where);
        c.field("wait", &CannonBase::wait);
        c.operation("Shoot", &CannonBase::Shoot);
        c.routine("Cannon", &CannonBase::Cannon);
    }
};

class fire1 : public CannonBase {
public:
    fire1() { wait = 0.5f; }
    static void describe(ClassBuilder<fire1>& c) {
        c.field("Fire", &CannonBase::Fire);
        // In C++ this pointer still has the type of a CannonBase member, because where is declared
        // there; registration has to work for both spellings.
        c.field("where", &fire1::where);  // the derived class's name for the same member
        c.field("wait", &CannonBase::wait);
        c.routine("Cannon", &CannonBase::Cannon);
    }
};

// Fails the way its field says.
class Faulty : public Behaviour {
public:
    // Picks the failure: 1 to 5 act in update, 6 and 7 in Later, and 0, the default, makes both do
    // nothing.
    std::int32_t fault = 0;
    // Counts the preference calls that returned to update; 2 means that neither a failing save nor
    // a failing delete broke off the hook.
    std::int32_t afterPrefs = 0;
    static void describe(ClassBuilder<Faulty>& c) {
        c.field("fault", &Faulty::fault);
        c.routine("Later", &Faulty::Later);
    }
    void start() override { startRoutine("Later"); }
    // A routine's failures meet the same boundary one frame on.
    Routine Later() {
        for (;;) {
            co_await nextFrame();
            if (fault == 6) throw std::logic_error("an engine fault in a routine");
            if (fault == 7) throw GameError("a game error in a routine");
        }
    }
    void update() override {
        // Cases 1 and 2 throw standard exceptions, which must leave the frame; 3 and 4 throw the
        // platform's own types, which must end up in the log.
        switch (fault) {
            case 1: throw std::logic_error("an engine fault");
            case 2: throw std::out_of_range("a vector index");
            case 3: throw GameError("a game error");
            case 4: throw NotImplemented("Faulty.update");
            case 5:
                Prefs::setInt("LevelPassed", 2);
                ++afterPrefs;
                Prefs::deleteAll();
                ++afterPrefs;
                break;
            default: break;
        }
    }
};

void registerAll(Registry& r) {
    r.add<fire>("fire");
    r.add<fire1>("fire1");
    r.add<Faulty>("Faulty");
}

// --- compile-time rules

template <class T>
constexpr bool kCopyableOrMovable = std::is_copy_constructible_v<T> || std::is_copy_assignable_v<T> ||
                                    std::is_move_constructible_v<T> || std::is_move_assignable_v<T>;

// One usable operation of the four is enough to fail these. The derived fire is listed too, since
// its implicit copies are deleted only as long as a base's are.
static_assert(!kCopyableOrMovable<GameObject>);
static_assert(!kCopyableOrMovable<Behaviour>);
static_assert(!kCopyableOrMovable<fire>);
static_assert(!kCopyableOrMovable<Component>);
static_assert(!kCopyableOrMovable<RigidBody>);
static_assert(!kCopyableOrMovable<Collider>);
static_assert(!kCopyableOrMovable<Renderer>);
static_assert(!kCopyableOrMovable<Camera>);
static_assert(!kCopyableOrMovable<AnimationPlayer>);
static_assert(!kCopyableOrMovable<AudioSource>);
static_assert(!kCopyableOrMovable<AudioClip>);
static_assert(!kCopyableOrMovable<UiElement>);
static_assert(!kCopyableOrMovable<Panel>);
static_assert(!kCopyableOrMovable<Label>);
static_assert(!kCopyableOrMovable<Button>);
static_assert(!kCopyableOrMovable<Slider>);
static_assert(std::is_copy_constructible_v<Handle<GameObject>>, "handles are the copyable way to refer");

// Asks only whether the call is well formed, so as() must refuse a wrong To in its declaration; an
// error inside its body would stop the build instead of giving false.
template <class From, class To>
concept Viewable = requires(Handle<From> h) {
    h.template as<To>();
};

static_assert(Viewable<Behaviour, fire>);
static_assert(Viewable<fire, CannonBase>);
static_assert(Viewable<fire, Faulty>);  // compiles; none at run time (checked on use)
static_assert(!Viewable<Collider, RigidBody>, "a collider handle would resolve to another object's body");
static_assert(!Viewable<RigidBody, Collider>);
static_assert(!Viewable<GameObject, fire>);
static_assert(!Viewable<fire, GameObject>);
static_assert(!Viewable<fire, RigidBody>);
static_assert(!Viewable<Label, Button>);
static_assert(!Viewable<AudioSource, AudioClip>);

// Game code cannot turn a raw index into a typed handle.
static_assert(!std::is_constructible_v<Handle<RigidBody>, RawHandle>);
static_assert(!std::is_convertible_v<RawHandle, Handle<GameObject>>);

// --- run-time rules

std::size_t linesContaining(const test::TestEngine& t, const std::string& fragment) {
    std::size_t n = 0;
    for (const LogLine& l : t.logLines()) n += l.text.find(fragment) != std::string::npos;
    return n;
}

// "$" refers to a template and "@" to an object's id. Unarmed leaves out both Fire and wait, so
// one object serves to test the none handle and fire1's own default.
const char* kCannons = R"({"format": 1, "name": "cannons",
  "templates": {"Ball": {"name": "Ball", "body": {"mass": 1, "gravity": false}, "collider": {"shape": "sphere"}}},
  "objects": [
    {"name": "Muzzle", "id": "muzzle", "position": [0, 5, 0]},
    {"name": "Armed", "behaviours": [{"type": "fire", "Fire": "$Ball", "where": "@muzzle", "wait": 0.2}]},
    {"name": "Unarmed", "behaviours": [{"type": "fire1", "where": "@muzzle"}]}
  ]})";

TEST(BaseClassFields, AFamilySharesOneImplementationAndEachClassKeepsItsOwnDefaults) {
    test::TestEngine t(registerAll);
    t.loadSceneText(kCannons);
    t.frames(31);  // 0.5 s of game time
    auto& armed = *t.object("Armed").getComponent<fire>();
    auto& unarmed = *t.object("Unarmed").getComponent<fire1>();
    EXPECT_EQ(armed.wait, 0.2f);
    EXPECT_EQ(unarmed.wait, 0.5f);
    // With 0.2 s between shots Armed fires at 0.2 and 0.4, the third being due at 0.6; Unarmed's
    // first is due at 0.5.
    EXPECT_EQ(armed.shots, 2);
    EXPECT_EQ(unarmed.shots, 1);
    EXPECT_EQ(t.registry().find("fire1")->fields.size(), 3u);
}

TEST(ServiceErrors, ANoneHandleGivenToASpawnIsNamedByItsField) {
    test::TestEngine t(registerAll);
    t.loadSceneText(kCannons);
    t.frames(31);
    // Exactly one, since these frames reach only Unarmed's first shot. The prefix gives the
    // object's own class, fire1, though Cannon is written in CannonBase.
    EXPECT_EQ(t.logCount("fire1.Cannon: Fire is none (expected a physics body)"), 1u);
    EXPECT_FALSE(t.logContains("a reference is none"));

    auto& unarmed = *t.object("Unarmed").getComponent<fire1>();
    // guarded runs the lambda as if it were a hook of this behaviour; the label passed here is
    // what follows the class name in the log line.
    t.engine().guarded(&unarmed, "Shoot", [&] { unarmed.Shoot(); });
    EXPECT_TRUE(t.logContains("fire1.Shoot: Fire is none (expected a physics body)"));
    // A handle held nowhere is still reported, without a name.
    t.engine().guarded(&unarmed, "update", [] { Objects::spawn(Handle<GameObject>(), {}, {}); });
    EXPECT_TRUE(t.logContains("fire1.update: a reference is none (expected an object)"));
}

TEST(Handles, ABehaviourViewedAsAnotherClassIsNoneUnlessItIsOne) {
    test::TestEngine t(registerAll);
    t.loadSceneText(kCannons);
    Handle<Behaviour> any = t.object("Armed").behaviours().front();
    // The object itself decides, and it is a fire: its own class and its base succeed, while
    // fire1, a sibling with the same base, comes back none.
    EXPECT_TRUE(any.as<fire>().alive());
    EXPECT_TRUE(any.as<CannonBase>().alive());
    EXPECT_TRUE(any.as<fire1>().isNone());
    EXPECT_TRUE(any.as<Faulty>().isNone());
}

struct HookFault {
    const char* name;
    int fault;
    // Chooses the half of the test: true expects the exception to come out of frames(), false
    // expects it logged and the frames to go on. The logged text is read only when this is false.
    bool engineFault;
    const char* logged;  // for game errors
    // Lines logged over two frames: every update logs; whether a failed routine goes on is the
    // scheduler's rule, so a routine logs at least once.
    std::size_t minLogs = 2;
};

class HookBoundary : public ::testing::TestWithParam<HookFault> {};

TEST_P(HookBoundary, LogsGameErrorsAndLetsEngineFaultsLeaveTheFrame) {
    const HookFault& c = GetParam();
    test::TestEngine t(registerAll);
    t.loadSceneText(
        R"({"format": 1, "name": "f", "objects": [{"name": "F", "behaviours": [{"type": "Faulty"}]}]})");
    // One quiet frame first, so that start has run and Later is already waiting in nextFrame when
    // the fault is set.
    t.frames(1);
    t.object("F").getComponent<Faulty>()->fault = c.fault;
    if (c.engineFault) {
        EXPECT_ANY_THROW(t.frames(1));
        EXPECT_FALSE(t.logContains("Faulty.update"));
    } else {
        EXPECT_NO_THROW(t.frames(2));
        EXPECT_GE(linesContaining(t, c.logged), c.minLogs);
        EXPECT_LE(linesContaining(t, c.logged), 2u);
    }
}

// Fault 5 is left to SavedPrefs, because it needs a store that fails. The lambda's names may hold
// only letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    Faults, HookBoundary,
    ::testing::Values(HookFault{"LogicError", 1, true, ""}, HookFault{"OutOfRange", 2, true, ""},
                      HookFault{"GameError", 3, false, "Faulty.update: a game error"},
                      HookFault{"NotImplemented", 4, false,
                                "Faulty.update: Faulty.update is not implemented"},
                      HookFault{"LogicErrorInARoutine", 6, true, ""},
                      HookFault{"GameErrorInARoutine", 7, false, "a game error in a routine", 1}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A store another copy of the game holds locked, or a full disk.
class FailingStore : public PrefsStore {
public:
    std::int32_t getInt(const std::string& key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void setInt(const std::string& key, std::int32_t value) override {
        // Kept before the throw: the caller learns that the save failed, yet a later getInt
        // returns the value, which the last check of SavedPrefs relies on.
        values_[key] = value;
        throw PrefsWriteError("cannot save preference \"" + key + "\": database is locked");
    }
    void deleteAll() override {
        values_.clear();
        throw PrefsWriteError("cannot delete the preferences: disk full");
    }
    std::map<std::string, std::int32_t> all() const override { return values_; }

private:
    std::map<std::string, std::int32_t> values_;
};

TEST(SavedPrefs, AFailedSaveIsLoggedAndTheHookGoesOn) {
    test::TestEngine t(registerAll, std::make_unique<FailingStore>());
    t.loadSceneText(
        R"({"format": 1, "name": "f", "objects": [{"name": "F", "behaviours": [{"type": "Faulty"}]}]})");
    auto& f = *t.object("F").getComponent<Faulty>();
    f.fault = 5;
    t.frames(1);
    EXPECT_EQ(f.afterPrefs, 2);
    EXPECT_TRUE(
        t.logContains("cannot save preference \"LevelPassed\": database is locked; the value holds and "
                      "saving is tried again"));
    EXPECT_TRUE(t.logContains("cannot delete the preferences: disk full"));
    f.fault = 0;
    Prefs::setInt("SavedScane", 3);
    EXPECT_EQ(Prefs::getInt("SavedScane"), 3);  // for the rest of the run
}

TEST(CurrentEngine, EnginesDestroyedOutOfOrderNeverLeaveADanglingCurrentOne) {
    auto a = std::make_unique<test::TestEngine>(registerAll);
    auto b = std::make_unique<test::TestEngine>(registerAll);
    auto c = std::make_unique<test::TestEngine>(registerAll);
    Engine* engineA = &a->engine();
    Engine* engineC = &c->engine();
    EXPECT_EQ(Engine::current(), engineC);
    b.reset();  // from the middle
    EXPECT_EQ(Engine::current(), engineC);
    c.reset();
    // b was created before c but is already gone, so the step back has to skip it and land on a.
    EXPECT_EQ(Engine::current(), engineA);
    auto d = std::make_unique<test::TestEngine>(registerAll);
    EXPECT_EQ(Engine::current(), &d->engine());
    a.reset();  // the oldest first
    EXPECT_EQ(Engine::current(), &d->engine());
    d.reset();
    EXPECT_EQ(Engine::current(), nullptr);
}

}  // namespace
}  // namespace barrage

namespace barrage {
namespace {

TEST(Dump, ListsThePreferenceKeysTheGameDeclaredAndNoOthers) {
    test::TestEngine t([](Registry& r) {
        r.declarePref("Coins");
        r.declarePref("Coins");
    });
    t.loadSceneText(R"({"format": 1, "name": "e", "objects": []})");
    // The closing brace in the text sought makes the list exact: Coins appears once despite two
    // declarations, and at 0 without a write.
    EXPECT_NE(t.engine().dump({}).find(R"("prefs":{"Coins":0})"), std::string::npos) << t.engine().dump({});
    Prefs::setInt("Other", 4);  // a key written but not declared still shows
    EXPECT_NE(t.engine().dump({}).find(R"("prefs":{"Coins":0,"Other":4})"), std::string::npos);

    // Becomes the current engine while t still lives; its dump must not show Coins or Other from
    // t.
    test::TestEngine game;  // the game's own classes
    EXPECT_NE(game.engine().dump({}).find(R"("prefs":{"LevelPassed":0,"SavedScane":0})"), std::string::npos);
}

}  // namespace
}  // namespace barrage

namespace barrage {
namespace {

class Speaker : public Behaviour {
public:
    Handle<AudioClip> Boom;
    static void describe(ClassBuilder<Speaker>& c) { c.hidden("Boom", &Speaker::Boom); }
    void start() override {
        Boom = Resources::loadClip("Nope");
        getComponent<AudioSource>()->playOneShot(Boom);
    }
};

TEST(MissingAssets, AMissingClipIsWarnedOnceARunHoweverOftenItIsNamed) {
    test::TestEngine t([](Registry& r) { r.add<Speaker>("Speaker"); });
    const char* scene = R"({"format": 1, "name": "s", "objects": [
      {"name": "A", "audio": {"clip": "Nope"}, "behaviours": [{"type": "Speaker"}]},
      {"name": "B", "audio": {"clip": "Nope"}, "behaviours": [{"type": "Speaker"}]},
      {"name": "C", "audio": {"clip": "click"}}]})";
    t.loadSceneText(scene);
    t.frames(2);
    t.loadSceneText(scene);  // a new scene naming it again
    t.frames(1);
    // Each load names "Nope" four times, in two audio entries and two starts; with both loads and
    // this call that makes nine, for one warning.
    EXPECT_TRUE(Resources::loadClip("Nope").isNone());
    EXPECT_FALSE(Resources::loadClip("click").isNone());
    EXPECT_EQ(linesContaining(t, "no sound \"Nope\" in "), 1u);
    EXPECT_FALSE(t.logContains("no sound \"click\""));
    // The one-shot of the none clip names the field it came from.
    EXPECT_TRUE(t.logContains("one-shot play of Boom, which is none, on \"A\" plays nothing"));
}

}  // namespace
}  // namespace barrage
