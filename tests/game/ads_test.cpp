// Rewarded adverts: the ads manager against the engine's local ad service, in fixture scenes and
// in the shipped levels, with the advert's outcome given as an input script gives it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "game/overlays/ads_manager.h"
#include "game/player/movement.h"
#include "tests/support/heard_run.h"
#include "tests/support/test_support.h"

namespace barrage {

using namespace barrage::game;
namespace {

namespace fs = std::filesystem;

// `managers` objects "Ad1".."AdN", each an ads manager with a button that asks for `placement`.
std::string adsScene(int managers, const std::string& placement = "rewardedVideo") {
    // Entries are joined with commas, none before the first, so adsScene(2) gives Ad1 and Ad2 as
    // two objects and adsScene(0) an empty list. The placement goes into the JSON text as it is:
    // one holding a quote or a backslash would have to be escaped by the caller.
    std::string objects;
    for (int i = 1; i <= managers; ++i) {
        // One string serves as both name and id, so each button's "@AdN" target is its own object
        // and a test reaches it by the same text.
        std::string n = "Ad" + std::to_string(i);
        if (!objects.empty()) objects += ",";
        objects += R"({"name": ")" + n + R"(", "id": ")" + n + R"(", "behaviours": [{"type": "AdsManager"}],
                       "ui": {"type": "button", "text": "watch an ad: +2",
                              "onClick": {"target": "@)" +
                   n + R"(", "call": "AdsManager.showad", "arg": )" + "\"" + placement + "\"}}}";
    }
    return R"({"format": 1, "name": "ads", "objects": [)" + objects + "]}";
}

// A test loads a scene, clicks a button and then ends the advert. Clicking takes effect at once,
// so the tests read onScreen() with no frame in between, while an outcome needs a frame to arrive.
class Ads : public ::testing::Test {
protected:
    // May be called again within a test: the new scene replaces the old one, managers included.
    // The frame has to run before any click, as the service is initialised in it.
    void load(int managers, const std::string& placement = "rewardedVideo") {
        t.loadSceneText(adsScene(managers, placement));
        t.frames(1);  // start hooks: initialise and register
    }
    void click(const std::string& path) { t.click(path); }
    // The frame in which the advert on screen ends as `outcome`.
    void end(AdOutcome outcome) {
        // The outcome belongs to the input of the coming frame, so it is queued before that frame
        // is run.
        t.nextInput().adOutcomes.push_back(outcome);
        t.frames(1);
    }
    bool present(const std::string& path) { return t.find(path).alive(); }
    // Counts over the whole log of this engine, so in a test with a loop an error from an early
    // round also fails the later ones. Adding the comparison adds 1 for an error line and 0 for
    // any other level.
    int errorLines() const {
        int n = 0;
        for (const LogLine& l : t.logLines()) n += l.level == LogLevel::Error;
        return n;
    }

    // A new engine for each test. Movement::add is static and lives outside it, so tests either
    // set it after load() or count on finding 0 there.
    test::TestEngine t;
};

TEST_F(Ads, AFinishedAdvertAddsTwoAndRemovesTheManagersObjectAtTheEndOfThatFrame) {
    struct Case {
        std::int32_t before, after;
    };
    // The last two cases pin the upper limit: INT_MAX - 1 has room for one more, not two, and
    // INT_MAX for none, so both end at INT_MAX instead of wrapping round to a negative count.
    for (const Case c : {Case{0, 2}, Case{-3, -1}, Case{INT_MAX - 1, INT_MAX}, Case{INT_MAX, INT_MAX}}) {
        SCOPED_TRACE(c.before);
        load(1);
        // Set after load(), so that nothing done while the scene starts can replace the starting
        // value.
        Movement::add = c.before;
        click("Ad1");
        ASSERT_TRUE(t.engine().ads().onScreen().has_value());
        EXPECT_EQ(Movement::add, c.before) << "nothing is granted before the advert ends";
        EXPECT_TRUE(present("Ad1"));
        end(AdOutcome::Finish);
        EXPECT_EQ(Movement::add, c.after);
        EXPECT_FALSE(present("Ad1"));
        EXPECT_EQ(errorLines(), 0);
    }
}

TEST_F(Ads, SkippedAndFailedAdvertsChangeNothingAndTheButtonWorksAgain) {
    load(1);
    Movement::add = 5;
    // One scene serves all rounds, so each click also shows that the advert before it left the
    // service free. Skip comes twice to cover a skip that follows a failure.
    for (AdOutcome outcome : {AdOutcome::Skip, AdOutcome::Fail, AdOutcome::Skip}) {
        SCOPED_TRACE(adOutcomeName(outcome));
        click("Ad1");
        ASSERT_TRUE(t.engine().ads().onScreen().has_value());
        end(outcome);
        EXPECT_FALSE(t.engine().ads().onScreen().has_value());
        EXPECT_EQ(Movement::add, 5);
        EXPECT_TRUE(present("Ad1"));
    }
    // 5 + 2 = 7: the three adverts without a reward left nothing behind that a later finish would
    // pay out.
    click("Ad1");
    end(AdOutcome::Finish);
    EXPECT_EQ(Movement::add, 7);
    EXPECT_FALSE(present("Ad1"));
}

TEST_F(Ads, AnyPlacementIdentifierRewards) {
    for (const std::string placement :
         {"", "rewardedVideo", "video", "a placement nobody set up", "\u00fcber/7#2"}) {
        SCOPED_TRACE(placement);
        // Loaded anew each round, since the finished advert of the round before removed Ad1.
        load(1, placement);
        Movement::add = 0;
        click("Ad1");
        ASSERT_TRUE(t.engine().ads().onScreen().has_value());
        // The identifier has to come through the scene file and the button's argument unchanged,
        // also when it is empty or has characters outside ASCII.
        EXPECT_EQ(t.engine().ads().onScreen()->placementId, placement);
        end(AdOutcome::Finish);
        EXPECT_EQ(Movement::add, 2);
    }
}

TEST_F(Ads, TwoManagersInOneSceneEachAddTwoAndBothGo) {
    load(2);
    // Only Ad2 asks, yet the outcome goes to both registered managers: 0 + 2 + 2 = 4, and each
    // removes its own object.
    click("Ad2");
    end(AdOutcome::Finish);
    EXPECT_EQ(Movement::add, 4);
    EXPECT_FALSE(present("Ad1"));
    EXPECT_FALSE(present("Ad2"));
}

// The one that asked for the advert is gone by the time it ends: it hears nothing, the other does.
TEST_F(Ads, AManagerDestroyedBeforeTheNotificationHearsNothing) {
    load(2);
    click("Ad1");
    Objects::destroy(t.find("Ad1"));
    // A frame without an outcome: Ad1 goes while its advert stays on screen, so the finish comes
    // when only Ad2 is left to hear it, and the count is 2 rather than 4.
    t.frames(1);
    ASSERT_FALSE(present("Ad1"));
    end(AdOutcome::Finish);
    EXPECT_EQ(Movement::add, 2);
    EXPECT_FALSE(present("Ad2"));
    EXPECT_EQ(errorLines(), 0);
}

// Every start registers again; the managers of a scene that was replaced are gone and hear nothing.
TEST_F(Ads, ALevelReEnteredRegistersItsNewManagerOnly) {
    load(1);
    // Were the first scene's manager still registered, the one finish would be granted twice and
    // the count would be 4.
    load(1);
    click("Ad1");
    end(AdOutcome::Finish);
    EXPECT_EQ(Movement::add, 2);
}

TEST_F(Ads, ReadyStartedAndErrorGoBackToTheServiceAsNotImplementedAndChangeNothing) {
    load(1);
    Movement::add = 1;
    click("Ad1");  // ready and started
    // One click brings two notifications the manager does not implement. Each is counted by the
    // service and logged by name.
    EXPECT_EQ(t.engine().ads().declined(), 2u);
    EXPECT_TRUE(t.logContains("AdsManager.onAdsReady is not implemented"));
    EXPECT_TRUE(t.logContains("AdsManager.onAdsStarted is not implemented"));
    click("Ad1");  // a second advert while one is on screen: error, then failed
    // Only the error adds to the count, 2 + 1 = 3. The failed result that follows it is one the
    // manager does handle, by changing nothing.
    EXPECT_EQ(t.engine().ads().declined(), 3u);
    EXPECT_TRUE(t.logContains("AdsManager.onAdsError is not implemented"));
    EXPECT_EQ(Movement::add, 1);
    EXPECT_TRUE(present("Ad1"));
    EXPECT_TRUE(t.engine().ads().onScreen().has_value()) << "the first advert is still on screen";
    EXPECT_EQ(errorLines(), 0) << "a declined notification is no failure of a hook";
}

// Bad settings leave the game identifier empty: the service stays uninitialised and every
// advert fails, with no error of its own beyond the one about the settings.
TEST_F(Ads, WithoutAGameIdentifierEveryAdvertFails) {
    // Must come before load(), whose frame runs the start hook that initialises the service with
    // this setting.
    t.engine().setAdsGameIdSetting("");
    load(1);
    EXPECT_FALSE(t.engine().ads().initialized());
    click("Ad1");
    EXPECT_FALSE(t.engine().ads().onScreen().has_value());
    EXPECT_TRUE(t.logContains("AdsManager.onAdsError is not implemented"));
    end(AdOutcome::Finish);  // nothing on screen: ignored
    EXPECT_TRUE(t.logContains("ad finish: no advert is on screen; ignored"));
    EXPECT_EQ(Movement::add, 0);
    EXPECT_TRUE(present("Ad1"));
    EXPECT_EQ(errorLines(), 0);
}

TEST(AdsInShippedLevels, EveryLevelHasTheAdButtonAndItRewardsOnce) {
    test::TestEngine t;
    t.loadShipped(0);
    // Counts from 1: scene 0 is no level and asks for no advert.
    for (int level = 1; level <= test::shippedLevelCount(); ++level) {
        SCOPED_TRACE(level);
        std::string error;
        ASSERT_TRUE(t.engine().startScene(level, error)) << error;
        Movement::add = 0;
        t.frames(2);
        ASSERT_EQ(t.part<Button>("Canvas/Watch ad").text(), "watch an ad: +2");
        // This reference is into the button's own object, which goes when the advert finishes, so
        // it is read only before the click.
        const AudioSource& reward = t.part<AudioSource>("Canvas/Watch ad");
        // The sound hangs on the object's removal: taking the button away is what plays the clip.
        EXPECT_TRUE(reward.playOnDestroy());
        ASSERT_TRUE(reward.clip().alive());
        EXPECT_EQ(reward.clip()->name(), "reward");
        t.click("Canvas/Watch ad");
        t.nextInput().adOutcomes.push_back(AdOutcome::Finish);
        t.frames(1);
        EXPECT_EQ(Movement::add, 2);
        EXPECT_FALSE(t.find("Canvas/Watch ad").alive());
        // One more frame, so that the label is read after a frame that began with the new count.
        t.frames(1);
        // The keyboard player's level shows no bonus.
        if (t.find("Canvas/Plus").alive()) {
            EXPECT_EQ(t.part<Label>("Canvas/Plus").text(), "Plus :2");
        }
    }
}

// The reward is heard as the button with the ads manager goes; a skipped advert is not.
TEST(AdsHeard, TheRewardSoundsAsTheButtonGoesAndNotOnASkip) {
    test::HeardEngine h;
    if (!h.device) GTEST_SKIP() << h.why;
    // With playOnAwake off and playOnDestroy on, the clip can be heard only through the removal of
    // the object.
    h.engine->loadSceneText(R"({"format": 1, "name": "ads", "objects": [
      {"name": "Ad", "id": "ad", "behaviours": [{"type": "AdsManager"}],
       "audio": {"clip": "reward", "playOnAwake": false, "playOnDestroy": true},
       "ui": {"type": "button", "text": "watch an ad: +2",
              "onClick": {"target": "@ad", "call": "AdsManager.showad", "arg": "rewardedVideo"}}}]})");
    auto heard = h.run("at 1 click Ad\nat 3 ad skip\nat 10 click Ad\nat 12 ad finish\n", 40);
    // The quiet stretch holds the skip of frame 3 and the second click of frame 10; the loud one
    // begins with the finish of frame 12. The two limits lie a factor of 100 apart, so faint noise
    // does not pass for the reward.
    EXPECT_LT(test::loudest(heard, 0, 12), 1e-4);
    EXPECT_GT(test::loudest(heard, 12, 40), 0.01);
    EXPECT_EQ(Movement::add, 2);
}

// --- the game as a person runs it

class AdsCommandLine : public ::testing::Test {
protected:
    // The process id and the test's name make the directory its own, so tests run side by side do
    // not share files.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("barrage-ads-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A failed test leaves its directory behind, and a process id can come round again.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::create_directories(dir_ / "assets");
        // The settings file is not copied: each test writes its own or goes without.
        for (const char* part : {"scenes", "sounds"})
            fs::copy(test::assetsDir() + "/" + part, dir_ / "assets" / part, fs::copy_options::recursive);
    }
    // After a failure the output, dump and settings stay on disk to be looked at.
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game is started. Earlier contents are replaced.
    void writeSettings(const std::string& text) { std::ofstream(dir_ / "assets" / "settings.json") << text; }
    // Runs the game through the shell and returns its exit code. Arguments must therefore come
    // already quoted. A run that hangs is ended after 120 seconds, and its code, 124, fails the
    // callers' checks for 0 or 1.
    int run(const std::string& args) {
        std::string cmd = "timeout 120 '" + test::barrageBin() + "' " + args + " >'" +
                          (dir_ / "out.txt").string() + "' 2>'" + (dir_ / "err.txt").string() + "'";
        int status = std::system(cmd.c_str());
        err_ = test::readFile(dir_ / "err.txt");
        return WEXITSTATUS(status);
    }
    // Quoted here, so callers add no quotes of their own.
    std::string assets() const { return test::shellQuoted(dir_ / "assets"); }
    // The watch-ad script on level 1; the last dump line.
    std::string playWatchAd() {
        EXPECT_EQ(
            run("--headless --scene 1 --assets " + assets() + " --prefs '" + (dir_ / "p.sqlite").string() +
                "' --input '" + test::fixturePath("ads/watch_ad.script") + "' --dump '" +
                (dir_ / "d.txt").string() + "'"),
            0)
            << err_;
        // Later dump lines replace earlier ones, which leaves the state at the end of the script.
        // With no dump to read the result is empty.
        std::ifstream in(dir_ / "d.txt");
        std::string line, last;
        while (std::getline(in, line)) last = line;
        return last;
    }
    // rfind at position 0 matches only at the start of a line. An empty prefix matches every line,
    // so lines(err_, "") counts them all.
    static int lines(const std::string& text, const std::string& prefix) {
        int n = 0;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) n += l.rfind(prefix, 0) == 0;
        return n;
    }

    fs::path dir_;
    // What the latest run wrote to stderr. Each run() replaces it, playWatchAd() included.
    std::string err_;
};

TEST_F(AdsCommandLine, AHeadlessScriptThatWatchesAnAdvertToTheEndRewards) {
    // Seven digits given as text, the form the settings check accepts.
    writeSettings(R"({"format": 1, "adsGameId": "1234567"})");
    std::string dump = playWatchAd();
    EXPECT_NE(dump.find("\"Movement.add\":2"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("Canvas/Watch ad"), std::string::npos) << dump;
    EXPECT_EQ(lines(err_, "error:"), 0) << err_;
}

TEST_F(AdsCommandLine, BadSettingsFailTheCheckInOneLineAndTheGameRunsWithAdvertsFailing) {
    struct Case {
        const char* settings;
        const char* says;
    };
    // In turn: too few digits, a number instead of text, a key with the wrong capitals, no key,
    // JSON that is cut short, and no file at all.
    for (const Case c : {Case{R"({"format": 1, "adsGameId": "12345"})",
                              "/adsGameId: expected a text of seven decimal digits, got \"12345\""},
                         Case{R"({"format": 1, "adsGameId": 1234567})",
                              "/adsGameId: expected a text of seven decimal digits, got 1234567"},
                         Case{R"({"format": 1, "adsGameID": "1234567"})", "adsGameID"},
                         Case{R"({"format": 1})", "missing \"adsGameId\""},
                         Case{"{\"format\": 1, \"adsGameId\": \"12a4567\"", "settings.json"},
                         Case{nullptr, "settings.json: no such file"}}) {
        SCOPED_TRACE(c.settings ? c.settings : "no settings file");
        if (c.settings)
            writeSettings(c.settings);
        else
            fs::remove(dir_ / "assets" / "settings.json");
        EXPECT_EQ(run("check " + assets()), 1);
        // Checked before playWatchAd(), which overwrites err_. The empty prefix makes this the
        // total number of lines, not just of errors.
        EXPECT_EQ(lines(err_, ""), 1) << err_;
        EXPECT_NE(err_.find(c.says), std::string::npos) << err_;

        std::string dump = playWatchAd();
        EXPECT_NE(dump.find("\"Movement.add\":0"), std::string::npos) << dump;
        // No reward and the button still there: the script's advert failed, though the game itself
        // ended with exit code 0.
        EXPECT_NE(dump.find("Canvas/Watch ad"), std::string::npos) << dump;
        EXPECT_EQ(lines(err_, "error:"), 1) << err_;
        EXPECT_NE(err_.find("adverts fail in this run"), std::string::npos) << err_;

        // A scene that asks for no advert never reads the settings, so it has nothing to report.
        EXPECT_EQ(run("--headless --scene 0 --frames 30 --assets " + assets() + " --prefs '" +
                      (dir_ / "p.sqlite").string() + "'"),
                  0)
            << err_;
        EXPECT_EQ(err_, "");
    }
}

}  // namespace
}  // namespace barrage
