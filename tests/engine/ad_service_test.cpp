// The local ad service: when and to whom its notifications go, how a show fails, the advert's
// countdown and buttons as the engine sees them, and the settings that hold the game identifier.
#include <gtest/gtest.h>

#include "engine/ads/advert_view.h"
#include "engine/scene/scene_loader.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

// Writes what it hears, and its own hooks, into one shared list.
class Listener : public Behaviour, public AdsListener {
public:
    // The vector belongs to the fixture, which sets this pointer and takes it back to null. While
    // it is null, say() drops what it is given, so a hook may run with nobody recording.
    static inline std::vector<std::string>* heard = nullptr;
    std::string gameId = "7654321";
    bool testMode = true;
    // Makes onAdsFinished call through the empty handle, which stands for a listener that fails in
    // the middle of a notification.
    bool breakOnFinished = false;
    Handle<GameObject> nothing;

    static void describe(ClassBuilder<Listener>& c) {
        c.field("gameId", &Listener::gameId);
        c.field("testMode", &Listener::testMode);
        c.field("breakOnFinished", &Listener::breakOnFinished);
        c.hidden("nothing", &Listener::nothing);
        c.operation("show", &Listener::show);
    }
    void start() override {
        Ads::initialize(gameId, testMode);
        // Registered twice on purpose: the tests compare whole lists, so a second registration
        // that counted would show up as a doubled line such as "A ready p" twice.
        Ads::addListener(handle().as<Listener>());
        Ads::addListener(handle().as<Listener>());  // once is enough
    }
    void update() override { say("update"); }
    void lateUpdate() override { say("late"); }
    void show(std::string placement) { Ads::show(placement); }
    void onAdsReady(const std::string& p) override { say("ready " + p); }
    void onAdsError(const std::string& m) override { say("error " + m); }
    void onAdsStarted(const std::string& p) override { say("started " + p); }
    void onAdsFinished(const std::string& p, ShowResult r) override {
        // The result is written as its number, which is why the expected lines end in 0 for a
        // failed show, 1 for a skipped one and 2 for a finished one.
        say("finished " + p + " " + std::to_string(static_cast<int>(r)));
        // This comes after say(), so the listener's own line is already in the list when the call
        // through the empty handle fails.
        if (breakOnFinished) nothing->setActive(false);
    }

private:
    void say(const std::string& what) {
        // The object's name goes first so that several listeners can share the list and still be
        // told apart, as in "B started p".
        if (heard) heard->push_back(object().name() + " " + what);
    }
};

std::string scene(const std::string& listeners) {
    return R"({"format": 1, "name": "ads", "objects": [)" + listeners + "]}";
}
// The extra fields are pasted straight after the type, so a text that is not empty must begin with
// a comma, as in , "testMode": false. Several listeners are joined with commas by the caller in
// the same way.
std::string listener(const std::string& name, const std::string& fields = "") {
    return R"({"name": ")" + name + R"(", "behaviours": [{"type": "Listener")" + fields + "}]}";
}

class LocalAdService : public ::testing::Test {
protected:
    LocalAdService() : t([](Registry& r) { r.add<Listener>("Listener"); }) { Listener::heard = &heard; }
    // The pointer is static and outlives the fixture. Left set, it would point at a destroyed
    // vector when the next test's listeners write.
    ~LocalAdService() override { Listener::heard = nullptr; }

    void start(const std::string& json) {
        t.loadSceneText(json);
        // The first frame runs the start() hooks, which initialise the ad service and add the
        // listeners. What they and the other hooks wrote is then dropped, so a test begins with an
        // empty list.
        t.frames(1);
        heard.clear();
    }
    void show(const std::string& path, const std::string& placement) {
        // The request is made between frames, so its notifications belong to the next frame. The
        // cast is unchecked: the object's first behaviour has to be a Listener.
        auto* b = t.engine().world().behaviour(t.object(path).behaviours().front().raw());
        static_cast<Listener*>(b)->show(placement);
    }
    // What the listeners heard in one more frame, hooks left out.
    std::vector<std::string> frameHeard() {
        heard.clear();
        t.frames(1);
        std::vector<std::string> out;
        for (const auto& h : heard)
            if (!h.ends_with(" update") && !h.ends_with(" late")) out.push_back(h);
        return out;
    }

    // Declared before the engine and so destroyed after it, which keeps the list alive for as long
    // as a behaviour could write to it.
    std::vector<std::string> heard;
    test::TestEngine t;
};

using Heard = std::vector<std::string>;

// Step 8: after the late hooks of the frame in which the advert was asked for, before its end.
TEST_F(LocalAdService, NotificationsGoOutAfterTheLateHooksOfTheFrame) {
    start(scene(listener("A")));
    show("A", "p");
    // Uses frames() and the raw list rather than frameHeard(), because the place of the hook lines
    // is what is being checked.
    t.frames(1);
    EXPECT_EQ(heard, (Heard{"A update", "A late", "A ready p", "A started p"}));
    t.nextInput().adOutcomes.push_back(AdOutcome::Skip);
    EXPECT_EQ(frameHeard(), (Heard{"A finished p 1"}));
}

TEST_F(LocalAdService, EachOutcomeGivesItsShowResult) {
    start(scene(listener("A")));
    for (auto [outcome, result] :
         {std::pair{AdOutcome::Fail, 0}, std::pair{AdOutcome::Skip, 1}, std::pair{AdOutcome::Finish, 2}}) {
        show("A", "p");
        t.frames(1);
        // The outcome is queued for the coming frame and ends the advert there, which leaves the
        // screen free for the next round's show.
        t.nextInput().adOutcomes.push_back(outcome);
        EXPECT_EQ(frameHeard(), (Heard{"A finished p " + std::to_string(result)}));
    }
}

TEST_F(LocalAdService, AShowThatCannotBeServedFailsThroughTheNotifications) {
    struct Case {
        const char* name;
        std::string fields;
        const char* why;
    };
    for (const Case& c : {Case{"bad game id", R"(, "gameId": "12345")", "the ad service is not initialised"},
                          Case{"no game id", R"(, "gameId": "")", "the ad service is not initialised"},
                          Case{"test mode off", R"(, "testMode": false)",
                               "no advert for this placement outside test mode"}}) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so that what start() did with one identifier cannot carry
        // over into the next.
        test::TestEngine fresh([](Registry& r) { r.add<Listener>("Listener"); });
        heard.clear();
        fresh.loadSceneText(scene(listener("A", c.fields)));
        fresh.frames(1);
        auto* b = fresh.engine().world().behaviour(fresh.object("A").behaviours().front().raw());
        heard.clear();
        static_cast<Listener*>(b)->show("p");
        fresh.frames(1);
        // The hook lines are taken out by hand because frameHeard() would advance the fixture's
        // engine, not this one.
        std::erase_if(heard,
                      [](const std::string& h) { return h.ends_with(" update") || h.ends_with(" late"); });
        EXPECT_EQ(heard, (Heard{std::string("A error ") + c.why, "A finished p 0"}));
        EXPECT_FALSE(fresh.engine().ads().onScreen().has_value());
    }
}

TEST_F(LocalAdService, OneAdvertAtATime) {
    start(scene(listener("A")));
    show("A", "first");
    show("A", "second");
    // Both requests fall before the same frame. The first keeps the screen, and the second gets an
    // error and a finish with 0 without disturbing it.
    EXPECT_EQ(frameHeard(), (Heard{"A ready first", "A started first", "A error another advert is on screen",
                                   "A finished second 0"}));
    ASSERT_TRUE(t.engine().ads().onScreen().has_value());
    EXPECT_EQ(t.engine().ads().onScreen()->placementId, "first");
}

// Handles, not pointers: a listener whose object is gone hears nothing, and a failure inside a
// listener is logged at the hook boundary without keeping the others from hearing.
TEST_F(LocalAdService, DestroyedListenersHearNothingAndABrokenOneDoesNotStopTheRest) {
    start(scene(listener("A", R"(, "breakOnFinished": true)") + "," + listener("B") + "," + listener("C")));
    Objects::destroy(t.find("C"));
    // A frame passes between the destruction and the show, so C is gone by the time the
    // notifications go out, although it registered itself in start().
    t.frames(1);
    show("B", "p");
    EXPECT_EQ(frameHeard(), (Heard{"A ready p", "B ready p", "A started p", "B started p"}));
    t.nextInput().adOutcomes.push_back(AdOutcome::Finish);
    // A registered first and fails inside this notification, so B's line after it shows that the
    // round went on.
    EXPECT_EQ(frameHeard(), (Heard{"A finished p 2", "B finished p 2"}));
    EXPECT_TRUE(t.logContains("Listener.onAdsFinished: nothing is none"));
}

TEST_F(LocalAdService, TheCountdownRunsInRealTimeWhileTheLevelIsFrozen) {
    start(scene(listener("A")));
    t.engine().setTimeScale(0);
    show("A", "p");
    t.frames(1, 0.5f);
    ASSERT_TRUE(t.engine().ads().onScreen().has_value());
    EXPECT_FLOAT_EQ(t.engine().ads().onScreen()->secondsLeft, AdService::kCountdownSeconds - 0.5f);
    // Another 20 * 0.5 = 10 seconds run the countdown out. The exact comparison with 0 below also
    // requires it to stop there and not go negative.
    t.frames(20, 0.5f);
    EXPECT_EQ(t.engine().ads().onScreen()->secondsLeft, 0);
}

// The window's advert reports its buttons as UI events; Close counts only once the countdown is over.
TEST_F(LocalAdService, SkipWorksDuringTheCountdownAndCloseOnlyAfterIt) {
    start(scene(listener("A")));
    show("A", "p");
    t.frames(1);
    UiFrame ui;
    t.engine().fillUiFrame(ui);
    // True when the widget is there in the given state. A missing widget gives false too, so
    // EXPECT_FALSE(has(id, true)) accepts a button that is gone as well as one that is greyed out.
    auto has = [&](std::uint32_t id, bool interactable) {
        for (const UiWidget& w : ui.modal)
            if (w.id == id) return w.interactable == interactable;
        return false;
    };
    EXPECT_TRUE(has(kAdvertSkipWidget, true));
    EXPECT_TRUE(has(kAdvertCloseWidget, false));
    t.nextInput().uiEvents.push_back({UiEvent::Kind::Click, kAdvertCloseWidget, 0});
    EXPECT_EQ(frameHeard(), Heard{});
    // Counts on a default step of at least a sixtieth of a second. The extra frame makes up for
    // rounding in the summed steps.
    t.frames(int(AdService::kCountdownSeconds * 60) + 1);
    // The same UiFrame is filled again, so the checks that follow need the earlier widgets to be
    // replaced, not added to.
    t.engine().fillUiFrame(ui);
    EXPECT_TRUE(has(kAdvertCloseWidget, true));
    EXPECT_FALSE(has(kAdvertSkipWidget, true)) << "a watched advert has nothing left to skip";
    t.nextInput().uiEvents.push_back({UiEvent::Kind::Click, kAdvertSkipWidget, 0});
    EXPECT_EQ(frameHeard(), Heard{});
    t.nextInput().uiEvents.push_back({UiEvent::Kind::Click, kAdvertCloseWidget, 0});
    EXPECT_EQ(frameHeard(), (Heard{"A finished p 2"}));
    t.engine().fillUiFrame(ui);
    EXPECT_TRUE(ui.modal.empty());

    // A second advert shows that the service can serve again after a close, and that its countdown
    // has started afresh, since Skip works.
    show("A", "q");
    t.frames(1);
    t.nextInput().uiEvents.push_back({UiEvent::Kind::Click, kAdvertSkipWidget, 0});
    EXPECT_EQ(frameHeard(), (Heard{"A finished q 1"}));
}

TEST(Settings, TheGameIdentifierIsSevenDecimalDigits) {
    GameSettings settings;
    LoadErrors errors;
    ASSERT_TRUE(
        loadSettingsText(R"({"format": 1, "adsGameId": "0012345"})", "settings.json", settings, errors));
    // The leading zeros must survive, so the identifier has to be kept as text and not read as a
    // number.
    EXPECT_EQ(settings.adsGameId, "0012345");

    struct Case {
        const char* text;
        const char* error;
    };
    // The third identifier is seven characters long with its leading space, so a check of the
    // length alone would let it through. The fourth has seven digits but is a JSON number, not a
    // text.
    for (const Case& c : {
             Case{R"({"format": 1, "adsGameId": "123456"})",
                  "settings.json: /adsGameId: expected a text of seven decimal digits, got \"123456\""},
             Case{R"({"format": 1, "adsGameId": "12345678"})",
                  "settings.json: /adsGameId: expected a text of seven decimal digits, got \"12345678\""},
             Case{R"({"format": 1, "adsGameId": " 123456"})",
                  "settings.json: /adsGameId: expected a text of seven decimal digits, got \" 123456\""},
             Case{R"({"format": 1, "adsGameId": 1234567})",
                  "settings.json: /adsGameId: expected a text of seven decimal digits, got 1234567"},
             Case{R"({"format": 1})",
                  "settings.json: missing \"adsGameId\": the ad service's game identifier, seven decimal "
                  "digits"},
             Case{R"({"format": 2, "adsGameId": "1234567"})",
                  "settings.json: /format: expected format 1, got 2"},
             Case{R"(["1234567"])",
                  "settings.json: expected settings {\"format\": 1, \"adsGameId\": \"1234567\"}, got "
                  "[\"1234567\"]"},
         }) {
        SCOPED_TRACE(c.text);
        LoadErrors e;
        EXPECT_FALSE(loadSettingsText(c.text, "settings.json", settings, e));
        ASSERT_EQ(e.lines.size(), 1u);
        EXPECT_EQ(e.lines[0], c.error);
        // Before the first case the settings still hold "0012345", so this requires a failed load
        // to clear the old identifier.
        EXPECT_EQ(settings.adsGameId, "");
    }
}

}  // namespace
}  // namespace barrage
