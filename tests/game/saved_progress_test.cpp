// Saved progress against a real store file that another copy of the game shares: a win is never
// lost to a held store and never lowers what the other copy saved.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/flow/you_win_text.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;
using namespace barrage::game;

// Frames within which the fixture level has to be won, counted after the single frame the win
// tests run first. The win must not come in that first frame, because the tests change or lock the
// store in between.
constexpr int kFramesToWin = 40;

std::string winLevelJson() { return test::readFile(test::fixturePath("flow/win_level.json")); }

// Gives each test its own folder and store path. The engine and the test open separate stores on
// that path, which is how one process plays both copies of the game.
class SharedStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart, and the counter keeps apart the
        // tests within one process.
        static int serial = 0;
        dir_ = fs::temp_directory_path() /
               ("barrage-shared-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.sqlite").string();
    }
    // Runs after the test body's locals are destroyed, so the engine and its store are gone before
    // the folder is removed.
    void TearDown() override { fs::remove_all(dir_); }

    // Each call opens the file anew. Used as a temporary, the store lasts only to the end of the
    // statement.
    std::unique_ptr<PrefsStore> open() {
        std::string notice, error;
        auto store = PrefsStore::open(path_, notice, error);
        EXPECT_EQ(error, "");
        return store;
    }
    // Reads through a fresh store, so it shows what reached the file and not what the running
    // engine holds.
    std::int32_t stored(const std::string& key) { return open()->getInt(key); }

    fs::path dir_;
    std::string path_;
};

TEST_F(SharedStoreTest, AWinNeverLowersWhatAnotherCopySavedMeanwhile) {
    open()->setInt("LevelPassed", 1);
    test::TestEngine t({}, open());
    t.loadSceneText(winLevelJson(), 3);
    t.frames(1);                       // the controller has read 1
    open()->setInt("LevelPassed", 5);  // the other copy wins level 5
    open()->setInt("BestTime.3", 10);  // and level 3 faster than this run can
    t.frames(kFramesToWin);
    ASSERT_TRUE(YouWinText::YWG);
    EXPECT_EQ(stored("LevelPassed"), 5);
    EXPECT_EQ(Prefs::getInt("LevelPassed"), 5);
    EXPECT_EQ(stored("BestTime.3"), 10);
    EXPECT_EQ(Prefs::getInt("BestTime.3"), 10);
    EXPECT_EQ(stored("NoHitMedal.3"), 1);
}

TEST_F(SharedStoreTest, AWinWhileAnotherCopyHoldsTheStoreShowsThePanelTellsThePlayerAndLandsLater) {
    open()->setInt("LevelPassed", 1);
    test::TestEngine t({}, open());
    t.loadSceneText(winLevelJson(), 2);
    t.frames(1);
    // The other copy holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    t.frames(kFramesToWin);
    EXPECT_TRUE(YouWinText::YWG);  // the hook went on: panel shown, level frozen
    EXPECT_EQ(Time::scale(), 0);
    EXPECT_EQ(Prefs::getInt("LevelPassed"), 2);  // the run holds the value
    EXPECT_TRUE(
        t.logContains("another copy of the game holds the save; the value holds and saving is tried again"));
    const std::string dump = t.engine().dump({});
    EXPECT_NE(dump.find(R"("notice":"Progress could not be saved: another copy of the game holds the save")"),
              std::string::npos);
    // The win's keys wait together.
    EXPECT_NE(dump.find(R"("unsaved":["BestTime.2","LevelPassed","NoHitMedal.2"])"), std::string::npos);
    EXPECT_NE(dump.find(R"("LevelPassed":2)"), std::string::npos);
    UiFrame ui;
    t.engine().fillUiFrame(ui);
    EXPECT_EQ(ui.notice, "Progress could not be saved: another copy of the game holds the save");

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    t.frames(61);  // the engine tries again about once a second
    EXPECT_FALSE(t.engine().saves().pending());
    EXPECT_EQ(stored("LevelPassed"), 2);
    EXPECT_EQ(stored("BestTime.2"), Prefs::getInt("BestTime.2"));
    EXPECT_GT(stored("BestTime.2"), 0);
    EXPECT_EQ(stored("NoHitMedal.2"), 1);
    t.engine().fillUiFrame(ui);
    EXPECT_EQ(ui.notice, "");
    EXPECT_EQ(t.engine().dump({}).find("unsaved"), std::string::npos);
}

TEST_F(SharedStoreTest, WritesThatWaitLandInTheOrderTheyWereAskedFor) {
    test::TestEngine t({}, open());
    t.loadSceneText(winLevelJson(), 2);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // In order, 4 is saved, wiped, then replaced by 6, and LevelPassed rises from nothing to 3. A
    // wipe landing last would lose both values, and swapped SavedScane writes would leave 4.
    Prefs::setInt("SavedScane", 4);
    Prefs::deleteAll();
    Prefs::setInt("SavedScane", 6);
    Prefs::raiseInt("LevelPassed", 3);
    // The lock is still held, so these reads must already reflect the waiting writes.
    EXPECT_EQ(Prefs::getInt("SavedScane"), 6);
    EXPECT_EQ(Prefs::getInt("LevelPassed"), 3);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Lands the waiting writes without running any frames, so the file can be checked straight
    // away.
    EXPECT_TRUE(t.engine().settleSaves());
    EXPECT_EQ(stored("SavedScane"), 6);
    EXPECT_EQ(stored("LevelPassed"), 3);
}

// Held by another copy as this one starts, for longer than a write waits: what the file holds still
// counts, the player is told another copy holds it, and the win lands once the other copy lets go.
TEST_F(SharedStoreTest, AStoreHeldAtStartIsNamedAsHeldAndTheWinLandsOnceItIsFree) {
    open()->setInt("LevelPassed", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT * FROM prefs",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::string notice, error;
    auto store = PrefsStore::open(path_, notice, error);
    EXPECT_EQ(error, "cannot open preference store " + path_ + ": another copy of the game holds the save");
    EXPECT_TRUE(store->waitsForTheFile());
    EXPECT_EQ(store->getInt("LevelPassed"), 1);

    test::TestEngine t({}, std::move(store));
    t.loadSceneText(winLevelJson(), 2);
    t.frames(kFramesToWin);
    ASSERT_TRUE(YouWinText::YWG);
    EXPECT_TRUE(
        t.logContains("another copy of the game holds the save; the value holds and saving is tried again"));
    UiFrame ui;
    t.engine().fillUiFrame(ui);
    EXPECT_EQ(ui.notice, "Progress could not be saved: another copy of the game holds the save");

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    t.frames(61);  // the engine tries again about once a second
    EXPECT_TRUE(t.logContains("progress saved after all"));
    EXPECT_FALSE(t.engine().saves().pending());
    EXPECT_EQ(stored("LevelPassed"), 2);
}

}  // namespace
}  // namespace barrage
