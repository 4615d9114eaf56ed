/*
 * Checks how preferences are kept, on real files in a temporary folder and, for the shared
 * contract, in memory as well. PrefsStore::open hands back a store together with a notice, set
 * when a bad file was moved aside, and an error, set when writes cannot reach a file. Since a
 * store also keeps values for the run, a test that wants to know what was saved opens the path
 * again through a second store. Damage is made from outside with raw bytes or plain SQLite, other
 * copies of the game are further connections, and crashes are killed children or an exception
 * thrown between two steps.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/prefs/move_aside.h"
#include "engine/prefs/prefs_store.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a store opens it. A file already there is replaced.
void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A failed ASSERT leaves only this helper, not the calling test. The connection is closed at the
// end so that it holds no lock when the store under test opens the file.
void makeDatabase(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::vector<fs::path> brokenFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".broken-") != std::string::npos) found.push_back(e.path());
    // A folder lists its files in no fixed order. Sorted, a moved store comes before its own
    // "-wal", whose name is the same with a suffix, so callers can take element 0 as the store.
    std::sort(found.begin(), found.end());
    return found;
}

class PrefsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so it counts on from one fixture object to the next; together with the process
        // id it keeps tests, also those of runs side by side, out of each other's folders.
        static int serial = 0;
        dir_ = fs::temp_directory_path() /
               ("barrage-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Opens and expects neither a notice nor an error.
    std::unique_ptr<PrefsStore> openClean(const fs::path& p) {
        std::string notice, error;
        // The caller owns the only handle to the store: used as a temporary, as in
        // openClean(p)->setInt(...), it is closed when that statement ends, and the next open
        // starts from the file.
        auto store = PrefsStore::open(p.string(), notice, error);
        EXPECT_EQ(notice, "");
        EXPECT_EQ(error, "");
        return store;
    }

    fs::path dir_;
};

// The same contract for the file store and the in-memory one.
class PrefsContractTest : public PrefsFileTest, public ::testing::WithParamInterface<bool> {
protected:
    // The file store is opened on the same path each time, so a second call within a test finds
    // what the first one saved; the in-memory store starts empty on each call.
    std::unique_ptr<PrefsStore> make() {
        return GetParam() ? openClean(dir_ / "prefs.sqlite") : PrefsStore::inMemory();
    }
};

TEST_P(PrefsContractTest, ReadsWritesOverwritesAndDeletes) {
    auto store = make();
    EXPECT_EQ(store->getInt("LevelPassed"), 0);
    store->setInt("LevelPassed", 3);
    store->setInt("LevelPassed", 4);
    EXPECT_EQ(store->getInt("LevelPassed"), 4);
    // Both ends of the range and their neighbours, to show any narrowing or lost sign. kMax comes
    // last and is the value all() has to list below.
    for (std::int32_t v : {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax}) {
        store->setInt("SavedScane", v);
        EXPECT_EQ(store->getInt("SavedScane"), v);
    }
    store->setInt("Käse Ä", -7);
    EXPECT_EQ(store->all(), (std::map<std::string, std::int32_t>{
                                {"Käse Ä", -7}, {"LevelPassed", 4}, {"SavedScane", kMax}}));
    store->deleteAll();
    EXPECT_EQ(store->getInt("LevelPassed"), 0);
    EXPECT_TRUE(store->all().empty());
}

// A raise keeps the higher value and a lower the lower one, 0 or less counting as none yet; what a
// batch's earlier change wrote, a later one of it sees.
TEST_P(PrefsContractTest, WritesSeveralValuesAtOnce) {
    using K = PrefsChange::Kind;
    struct Case {
        const char* name;
        std::map<std::string, std::int32_t> before;
        std::vector<PrefsChange> changes;
        std::map<std::string, std::int32_t> after;
    };
    // In "a time over none" U goes from -7 to kMax although Lower was asked for, because -7 stands
    // for no time yet. In "one key twice" T takes 50 and then refuses 70, which it would accept if
    // the second change were compared with the empty store.
    const Case cases[] = {
        {"into an empty store",
         {},
         {{K::Raise, "L", 3}, {K::Lower, "T", 900}, {K::Set, "S", -2}},
         {{"L", 3}, {"T", 900}, {"S", -2}}},
        {"a better time and a lower level",
         {{"L", 5}, {"T", 900}},
         {{K::Raise, "L", 4}, {K::Lower, "T", 800}},
         {{"L", 5}, {"T", 800}}},
        {"a worse time", {{"T", 800}}, {{K::Lower, "T", 801}}, {{"T", 800}}},
        {"a time over none",
         {{"T", 0}, {"U", -7}},
         {{K::Lower, "T", 5}, {K::Lower, "U", kMax}},
         {{"T", 5}, {"U", kMax}}},
        {"one key twice",
         {},
         {{K::Lower, "T", 50}, {K::Lower, "T", 70}, {K::Raise, "M", 1}, {K::Raise, "M", 0}},
         {{"T", 50}, {"M", 1}}},
        {"nothing", {{"L", 1}}, {}, {{"L", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = make();
        // The file store carries the previous case's values over, since make() reuses the path;
        // without this the T of 900 would still be there for the next case.
        store->deleteAll();
        for (const auto& [k, v] : c.before) store->setInt(k, v);
        store->writeAll(c.changes);
        EXPECT_EQ(store->all(), c.after);
        if (GetParam()) {
            // Closed first, so the second comparison reads the file and not what this store
            // remembers.
            store.reset();
            EXPECT_EQ(openClean(dir_ / "prefs.sqlite")->all(), c.after) << "as the file holds it";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, PrefsContractTest, ::testing::Values(true, false),
                         [](const auto& instance) { return instance.param ? "Sqlite" : "Memory"; });

TEST_F(PrefsFileTest, ValuesSurviveReopeningAndDeleteAllToo) {
    const fs::path p = dir_ / "nested" / "folders" / "prefs.sqlite";  // folders are created
    openClean(p)->setInt("LevelPassed", kMin);
    {
        auto store = openClean(p);
        EXPECT_EQ(store->getInt("LevelPassed"), kMin);
        store->setInt("SavedScane", kMax);
    }
    auto store = openClean(p);
    EXPECT_EQ(store->all(),
              (std::map<std::string, std::int32_t>{{"LevelPassed", kMin}, {"SavedScane", kMax}}));
    store->deleteAll();
    store.reset();
    EXPECT_TRUE(openClean(p)->all().empty());
    EXPECT_TRUE(brokenFiles(p.parent_path()).empty());
}

TEST_F(PrefsFileTest, AnEmptyFileIsAFreshStore) {
    const fs::path p = dir_ / "prefs.sqlite";
    // SQLite takes a file of no bytes for an empty database, so it must be used as it is and not
    // be moved aside as damaged.
    writeBytes(p, "");
    openClean(p)->setInt("LevelPassed", 2);
    EXPECT_EQ(openClean(p)->getInt("LevelPassed"), 2);
    EXPECT_TRUE(brokenFiles(dir_).empty());
}

struct BadFile {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;  // how the notice's reason starts
};

class BadPrefsFileTest : public PrefsFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadPrefsFileTest, IsMovedAsideIntactAndAFreshStoreIsUsed) {
    const fs::path p = dir_ / "prefs.sqlite";
    GetParam().make(p);
    // Read before the open, which renames the file; afterwards this copy is what the moved one is
    // compared with.
    const std::string original = test::readFile(p);
    const bool hadLog = fs::exists(dir_ / "prefs.sqlite-wal");
    const std::string originalLog = hadLog ? test::readFile(dir_ / "prefs.sqlite-wal") : "";

    std::string notice, error;
    auto store = PrefsStore::open(p.string(), notice, error);
    EXPECT_EQ(error, "");
    const auto moved = brokenFiles(dir_);
    ASSERT_EQ(moved.size(), hadLog ? 2u : 1u) << notice;
    const fs::path& target = moved[0];
    // The notice is checked at its two ends, because the reason may go on with details between
    // them, such as what the integrity check found.
    const std::string head = "preference store " + p.string() + " was not readable (" + GetParam().reason;
    const std::string tail = "); moved it to " + target.string() + " and started with an empty store";
    EXPECT_EQ(notice.substr(0, head.size()), head) << notice;
    EXPECT_TRUE(notice.size() > tail.size() && notice.ends_with(tail)) << notice;
    EXPECT_EQ(notice.find('\n'), std::string::npos) << notice;
    EXPECT_EQ(test::readFile(target), original);
    // SQLite looks for a log under the store's name plus "-wal", so the log must follow its store
    // to the new name to stay usable with it.
    if (hadLog) {
        EXPECT_EQ(test::readFile(target.string() + "-wal"), originalLog);
    }

    EXPECT_TRUE(store->all().empty());
    store->setInt("LevelPassed", 5);
    store.reset();
    EXPECT_EQ(openClean(p)->getInt("LevelPassed"), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPrefsFileTest,
    ::testing::Values(
        BadFile{"Garbage", [](const fs::path& p) { writeBytes(p, "LevelPassed=3\n\xff\x00junk"); },
                "it is not a SQLite database"},
        BadFile{"GarbageWithLog",
                [](const fs::path& p) {
                    writeBytes(p, std::string(4096, 'x'));
                    writeBytes(p.string() + "-wal", "not a log either");
                },
                "it is not a SQLite database"},
        BadFile{"ForeignSchema",
                [](const fs::path& p) {
                    makeDatabase(p,
                                 "CREATE TABLE players (name TEXT, score INTEGER);"
                                 "INSERT INTO players VALUES ('ann', 12);");
                },
                "it holds other data: table \"players\""},
        BadFile{
            "OtherColumns",
            [](const fs::path& p) { makeDatabase(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY, v REAL);"); },
            "its table \"prefs\" has other columns"},
        BadFile{"DamagedPages",
                [](const fs::path& p) {
                    makeDatabase(
                        p,
                        "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER);"
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                        " INSERT INTO prefs SELECT 'key' || i, i FROM n;");
                    // Damage deep in the file: pages count from 1, so offset 2 * 4096 = 8192 is
                    // the start of page 3. Page 1 with the file header and the schema stays whole,
                    // so the file opens as a prefs store and only the integrity check can find the
                    // fault.
                    std::string bytes = test::readFile(p);
                    ASSERT_GT(bytes.size(), 3 * 4096u);
                    bytes.replace(2 * 4096, 16, std::string(16, '\x5a'));  // a page header
                    writeBytes(p, bytes);
                },
                "its integrity check failed: "},
        // Every page sound, but the key index disagrees with its table: quick_check passes it, and
        // the next write would land beside the row it should have replaced.
        BadFile{"IndexDisagreesWithItsTable",
                [](const fs::path& p) {
                    makeDatabase(p,
                                 "PRAGMA page_size = 4096;"
                                 "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER);"
                                 "INSERT INTO prefs VALUES ('LevelPassed', 4), ('SavedScane', 2);");
                    std::string bytes = test::readFile(p);
                    ASSERT_EQ(bytes.size(), 3 * 4096u);  // schema, table, index
                    // The search starts at 8192, where the index page begins, so it passes over
                    // the same text in the table page. "MevelPassed" still sorts before
                    // "SavedScane", which keeps the index in order within itself; only a
                    // comparison with the table shows the difference.
                    const std::size_t at = bytes.find("LevelPassed", 2 * 4096);
                    ASSERT_NE(at, std::string::npos);
                    bytes[at] = 'M';  // the index entry only
                    writeBytes(p, bytes);
                },
                "its integrity check failed: "},
        BadFile{"TextValue",
                [](const fs::path& p) {
                    // SQLite lets an INTEGER column hold text that does not look like a number, so
                    // the schema is right here and only the row is wrong.
                    makeDatabase(p,
                                 "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER);"
                                 "INSERT INTO prefs VALUES ('LevelPassed', 'three');");
                },
                "the value of \"LevelPassed\" is not an integer"},
        BadFile{"ValueBeyond32Bits",
                [](const fs::path& p) {
                    // 2147483648 is kMax + 1. SQLite stores it without complaint in 64 bits, so
                    // the range has to be checked when the value is read.
                    makeDatabase(p,
                                 "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER);"
                                 "INSERT INTO prefs VALUES ('SavedScane', 2147483648);");
                },
                "the value of \"SavedScane\" is outside the 32-bit range"}),
    [](const auto& instance) { return instance.param.name; });

TEST_F(PrefsFileTest, ASecondBadFileNeverReplacesTheFirst) {
    const fs::path p = dir_ / "prefs.sqlite";
    std::string notice, error;
    writeBytes(p, "first");
    // The returned store is dropped at once, which closes the file before the next bad one is
    // written. The two moves follow closely, so the second must find a free name and not rename
    // over the first.
    PrefsStore::open(p.string(), notice, error);
    writeBytes(p, "second");
    PrefsStore::open(p.string(), notice, error);
    const auto moved = brokenFiles(dir_);
    ASSERT_EQ(moved.size(), 2u);
    std::set<std::string> contents{test::readFile(moved[0]), test::readFile(moved[1])};
    EXPECT_EQ(contents, (std::set<std::string>{"first", "second"}));
}

TEST_F(PrefsFileTest, AnUnopenablePlaceGivesAMemoryStoreAndAReason) {
    const fs::path plain = dir_ / "plain-file";
    writeBytes(plain, "x");
    // Two ways to have no place: a parent that is a plain file, so the folder cannot be made, and
    // a path that is itself a folder.
    const struct {
        fs::path path;
        std::string error;
    } cases[] = {
        {plain / "prefs.sqlite", "cannot create the folder " + plain.string() + " for preference store " +
                                     (plain / "prefs.sqlite").string() + ": Not a directory"},
        {dir_, "cannot open preference store " + dir_.string() + ": it is a folder"}};
    for (const auto& c : cases) {
        std::string notice, error;
        auto store = PrefsStore::open(c.path.string(), notice, error);
        ASSERT_NE(store, nullptr);
        // Nothing was moved aside, so only the error speaks; a caller can tell a replaced store
        // from one that cannot save.
        EXPECT_EQ(notice, "");
        EXPECT_EQ(error, c.error);
        // The run keeps the value, and every write says it did not reach a file.
        EXPECT_THROW(store->setInt("LevelPassed", 1), PrefsWriteError);
        EXPECT_EQ(store->getInt("LevelPassed"), 1);
        // Also a raise tried again (as the engine does), though the value it kept is already as high.
        for (int attempt = 0; attempt < 2; ++attempt)
            EXPECT_THROW(store->raiseInt("LevelPassed", 2), PrefsWriteError);
        EXPECT_EQ(store->getInt("LevelPassed"), 2);
    }
    EXPECT_EQ(test::readFile(plain), "x");
}

// A child keeps a best score the way the game does (written only when larger) and is killed at
// random moments; every reopening must find a valid store holding at least the last value the
// child was told was saved.
TEST_F(PrefsFileTest, KilledWriterNeverLosesOrTearsAValue) {
    const fs::path p = dir_ / "prefs.sqlite";
    openClean(p);
    // The fixed seed repeats the same delays on each run, though where in a write the kill lands
    // still depends on scheduling.
    std::mt19937 random(20240611);
    // The value the last reopening found. It is the least the next round may find, even if that
    // round's child is killed before it saves anything.
    std::int32_t floor = 0;
    for (int round = 0; round < 50; ++round) {
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(acks[0]);
            // The child leaves only through _exit or the kill. If it returned or let an exception
            // out, it would run the rest of the test and TearDown, deleting the folder the parent
            // is using. The codes 2, 3 and 4 tell the parent where it stopped.
            try {
                std::string notice, error;
                auto store = PrefsStore::open(p.string(), notice, error);
                if (!notice.empty() || !error.empty()) ::_exit(2);
                for (std::int32_t v = store->getInt("Best") + 1;; ++v) {
                    if (v <= store->getInt("Best")) continue;
                    store->setInt("Best", v);
                    // Sent only after setInt has returned, so a number in the pipe is a value the
                    // store claimed to have saved.
                    if (::write(acks[1], &v, sizeof v) != sizeof v) ::_exit(3);
                }
            } catch (...) {
                ::_exit(4);
            }
        }
        ::close(acks[1]);
        // Wait for the first saved value so a slow start-up never hides the kill's moment.
        std::int32_t acked = floor, v = 0;
        // The parent has closed its own write end by now. Otherwise the loop that drains the pipe
        // after the kill would never reach its end, as a pipe ends only when no writer is left.
        // That loop leaves the last value sent in acked.
        if (::read(acks[0], &v, sizeof v) == sizeof v) acked = v;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(acks[0], &v, sizeof v) == sizeof v) acked = v;
        ::close(acks[0]);
        // A child that ended by itself would make the round prove nothing about kills, so this
        // counts as a failure.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the writer stopped by itself with status " << status;

        std::string notice, error;
        auto store = PrefsStore::open(p.string(), notice, error);
        ASSERT_EQ(notice, "") << "round " << round;
        ASSERT_EQ(error, "") << "round " << round;
        const std::int32_t now = store->getInt("Best");
        // At least, not equal: a kill between the save and the message leaves the file one ahead,
        // for example 42 stored and 41 acknowledged.
        ASSERT_GE(now, acked) << "round " << round << ": a saved value was lost";
        floor = now;
    }
    EXPECT_GT(floor, 0) << "the writer never got to write";
    EXPECT_TRUE(brokenFiles(dir_).empty());
}

// Puts an environment variable back when the scope ends, also after a failed ASSERT. The old value
// is copied because setenv may invalidate what getenv returned, and the optional tells a variable
// that was unset from one that was empty. Create it before the first change.
class EnvVar {
public:
    explicit EnvVar(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(PrefsFileTest, DefaultPathIsInTheUserDataFolderElseTheWorkingFolder) {
    EnvVar home("HOME"), data("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    EXPECT_EQ(defaultPrefsPath(), (dir_ / "Barrage" / "Barrage" / "prefs.sqlite").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "Barrage" / "Barrage"));
    // Without XDG_DATA_HOME (or with it empty) the folder is under the home's .local/share.
    for (const char* xdg : {"", static_cast<const char*>(nullptr)}) {
        // An empty value has to behave like a missing one; taken literally it would put the store
        // under a path starting at the root.
        xdg ? ::setenv("XDG_DATA_HOME", xdg, 1) : ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", (dir_ / "home").c_str(), 1);
        EXPECT_EQ(defaultPrefsPath(),
                  (dir_ / "home" / ".local" / "share" / "Barrage" / "Barrage" / "prefs.sqlite").string());
        EXPECT_TRUE(
            std::filesystem::is_directory(dir_ / "home" / ".local" / "share" / "Barrage" / "Barrage"));
    }
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(defaultPrefsPath(), "./prefs.sqlite");
    // A data folder that cannot be made (a file stands in the way) leaves the working folder.
    { std::ofstream(dir_ / "blocked"); }
    ::setenv("XDG_DATA_HOME", (dir_ / "blocked").c_str(), 1);
    EXPECT_EQ(defaultPrefsPath(), "./prefs.sqlite");
}

}  // namespace
}  // namespace barrage

namespace barrage {
namespace {

// A kill at any point of a move-aside leaves every byte of the store and of its log under one
// name or the other, the log always beside its own store; the next start finishes the job.
TEST_F(PrefsFileTest, AMoveAsideCutShortAtAnyStepLosesNeitherTheStoreNorItsLog) {
    const std::string store(4096, 'x'), log = "the log's frames", shm = "shared memory";
    // A type of its own, so that the catch below takes only the planned stop and a real failure of
    // moveAside still fails the test.
    struct Stop {};
    for (int stopAt = 1;; ++stopAt) {
        const fs::path dir = dir_ / ("cut-" + std::to_string(stopAt));
        fs::create_directories(dir);
        const fs::path p = dir / "prefs.sqlite";
        writeBytes(p, store);
        writeBytes(p.string() + "-wal", log);
        writeBytes(p.string() + "-shm", shm);
        int step = 0;
        bool finished = false;
        try {
            // The hook runs at each step, and throwing from it leaves the files as a kill there
            // would. Each turn stops one step later; if the hook is called N times, turns 1 to N
            // are cut short and turn N + 1 finishes, which ends the loop.
            moveAside(p.string(), [&] {
                if (++step == stopAt) throw Stop{};
            });
            finished = true;
        } catch (const Stop&) {
        }
        // The next start.
        std::string notice, error;
        auto fresh = PrefsStore::open(p.string(), notice, error);
        EXPECT_EQ(error, "") << stopAt;
        bool logKept = false;
        for (const auto& f : brokenFiles(dir)) {
            if (f.string().ends_with("-wal") && test::readFile(f) == log) {
                // Four characters for "-wal": what remains is the name the store must have for
                // SQLite to pair the two.
                const std::string own = f.string().substr(0, f.string().size() - 4);
                EXPECT_EQ(test::readFile(own), store) << "a log away from its store, step " << stopAt;
                logKept = true;
            }
        }
        EXPECT_TRUE(logKept) << "the log is lost, step " << stopAt;
        // Left under the old name, the log would lie beside the fresh store, which it does not
        // belong to.
        EXPECT_FALSE(fs::exists(p.string() + "-wal") && test::readFile(p.string() + "-wal") == log) << stopAt;
        if (finished) break;
    }
}

// A store in a read-only folder (no -shm can be made beside it) is still read: the menu shows
// the levels won, though nothing new can be saved there.
TEST_F(PrefsFileTest, AStoreInAReadOnlyFolderIsStillRead) {
    const fs::path folder = dir_ / "read-only";
    fs::create_directories(folder);
    const fs::path p = folder / "prefs.sqlite";
    openClean(p)->setInt("LevelPassed", 9);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The child may run as another user and must pass through this folder to reach the store, so
    // others get read and search rights on top of those already set.
    fs::permissions(dir_, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
    // Permissions do not hold for root, so the reading is done by a child that is nobody.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(101);
        std::string notice, error;
        auto store = PrefsStore::open(p.string(), notice, error);
        // The exit status carries the result: 101 to 103 name a failed step, and success returns
        // the stored level, 9, which fits into a status byte.
        if (error.empty()) _exit(102);  // it must say that progress cannot be saved here
        bool refused = false;
        try {
            store->setInt("LevelPassed", 10);
        } catch (const PrefsWriteError&) {
            refused = true;
        }
        // Within the run the refused 10 is what reads back; only after closing and reopening does
        // the 9 in the file show again.
        if (!refused || store->getInt("LevelPassed") != 10) _exit(103);
        store.reset();
        std::string n2, e2;
        _exit(PrefsStore::open(p.string(), n2, e2)->getInt("LevelPassed"));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Comes before the assertions that could leave the test, because TearDown cannot delete the
    // store from a folder without write permission.
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 9);
    EXPECT_EQ(openClean(p)->getInt("LevelPassed"), 9);
}

// Two copies of the game on one store: the one that started earlier cannot lower the other's level.
TEST_F(PrefsFileTest, RaisingNeverLowersWhatAnotherConnectionStored) {
    const fs::path p = dir_ / "prefs.sqlite";
    auto first = openClean(p);
    first->setInt("LevelPassed", 1);
    auto second = openClean(p);
    second->raiseInt("LevelPassed", 5);
    // first was opened when the file held 1, so judged by its own memory 3 would be a raise. It
    // has to be compared with the 5 in the file.
    first->raiseInt("LevelPassed", 3);
    EXPECT_EQ(first->getInt("LevelPassed"), 5);  // what the file holds now
    first.reset();
    second.reset();
    EXPECT_EQ(openClean(p)->getInt("LevelPassed"), 5);
}

// Two copies of the game on one store: a batch compares against what the file holds, so a stale
// copy neither lowers a level nor worsens a time the other one saved.
TEST_F(PrefsFileTest, ABatchComparesWithWhatAnotherConnectionStored) {
    const fs::path p = dir_ / "prefs.sqlite";
    auto first = openClean(p);
    first->setInt("LevelPassed", 1);
    auto second = openClean(p);
    second->writeAll(
        {{PrefsChange::Kind::Raise, "LevelPassed", 5}, {PrefsChange::Kind::Lower, "BestTime.3", 700}});
    // One batch with both outcomes: 3 loses to the stored 5 and 900 to the stored 700, while the
    // medal, absent so far, is written. A refused change must not hold back the others.
    first->writeAll({{PrefsChange::Kind::Raise, "LevelPassed", 3},
                     {PrefsChange::Kind::Lower, "BestTime.3", 900},
                     {PrefsChange::Kind::Raise, "NoHitMedal.3", 1}});
    const std::map<std::string, std::int32_t> both{
        {"BestTime.3", 700}, {"LevelPassed", 5}, {"NoHitMedal.3", 1}};
    EXPECT_EQ(first->all(), both);  // what the file holds now
    first.reset();
    second.reset();
    EXPECT_EQ(openClean(p)->all(), both);
}

// A batch that cannot take the write lock writes none of its values; tried again, it writes all.
TEST_F(PrefsFileTest, ABatchRefusedByAHeldStoreWritesNothingOfItUntilItLandsWhole) {
    const fs::path p = dir_ / "prefs.sqlite";
    auto store = openClean(p);
    store->setInt("SavedScane", 4);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes SQLite's write lock at once, before any write, so the store can still read
    // but cannot begin its batch.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::vector<PrefsChange> win{{PrefsChange::Kind::Raise, "LevelPassed", 2},
                                       {PrefsChange::Kind::Lower, "BestTime.2", 1234},
                                       {PrefsChange::Kind::Raise, "NoHitMedal.2", 1}};
    EXPECT_THROW(store->writeAll(win), PrefsWriteError);
    EXPECT_EQ(store->getInt("BestTime.2"), 1234);  // the run keeps it
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // Read through a new store, since the old one already remembers the three values.
    EXPECT_EQ(openClean(p)->all(), (std::map<std::string, std::int32_t>{{"SavedScane", 4}}));
    // The same batch on the same store: its memory already equals these values, so it must not
    // skip the write on finding nothing to change.
    store->writeAll(win);
    EXPECT_EQ(openClean(p)->all(),
              (std::map<std::string, std::int32_t>{
                  {"BestTime.2", 1234}, {"LevelPassed", 2}, {"NoHitMedal.2", 1}, {"SavedScane", 4}}));
}

// A run that saves nothing leaves the folder and the store as they were, whatever the store's journal.
TEST_F(PrefsFileTest, OpeningAndReadingChangeNoByteAndMakeNoFile) {
    const fs::path p = dir_ / "prefs.sqlite";
    // Opening a path where nothing exists and reading from it must not create the file; that is
    // left to the first write.
    openClean(p)->getInt("LevelPassed");
    EXPECT_FALSE(fs::exists(p));
    // Made with plain SQLite, so it has the default rollback journal. Switching it to a
    // write-ahead log on opening would alter bytes in the file header, which the comparison below
    // would show.
    makeDatabase(p,
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER); INSERT INTO prefs VALUES "
                 "('LevelPassed', 2);");
    const std::string before = test::readFile(p);
    EXPECT_EQ(openClean(p)->getInt("LevelPassed"), 2);
    EXPECT_EQ(test::readFile(p), before);
}

}  // namespace
}  // namespace barrage
