// The game's command line: a bad option is a clear message and a non-zero exit, never a run that
// does something other than what was asked.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;

// The args go into a shell command unquoted, so a row can write '' to pass an empty argument. The
// says text need only occur somewhere in stderr. Rows refused up front keep exit code 2, while
// rows that fail once the run is under way set 4.
struct BadOption {
    const char* name;
    const char* args;  // "{dir}" stands for the run's own folder, "{assets}" for the assets folder
    const char* says;
    int exitCode = 2;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const BadOption& c, std::ostream* os) { *os << c.name; }

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // searched text is not expanded again. The searched text must not be empty: it would match at
    // every position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The files every case may name, and what must still be in them afterwards.
const std::map<std::string, std::string> kGiven = {
    {"script.txt", "at 3 quit\n"},
    {"clickless.txt", "at 1 click Nowhere/At/All\nat 5 quit\n"},
    {"far.txt", "at 9223372036854775808 quit\n"},
    {"foreign.txt", "a file of someone else's\n"},
};

class BadOptions : public testing::TestWithParam<BadOption> {};

TEST_P(BadOptions, AreRefusedWithOneLineThatNamesTheFaultAndLoseNothing) {
    const BadOption& c = GetParam();
    fs::path dir =
        fs::temp_directory_path() / ("barrage-options-" + std::to_string(::getpid()) + "-" + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const auto& [name, text] : kGiven) std::ofstream(dir / name, std::ios::binary) << text;
    // A store that holds progress: whatever the run is refused for, it must be left as it was.
    const std::string prefs = (dir / "prefs.sqlite").string();
    // Made the way any SQLite tool would (a rollback journal, not our WAL), so even switching
    // its journal mode would show.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(prefs.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER);"
                               "INSERT INTO prefs VALUES ('LevelPassed', 7)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string storeBytes = test::readFile(prefs);
    // A refused option exits at once; the bound only keeps a fault from hanging the suite.
    std::string cmd =
        "cd '" + dir.string() + "' && timeout 60 '" + test::barrageBin() + "' --headless --assets '" +
        test::assetsDir() + "' " +
        (std::string(c.args).find("--prefs") == std::string::npos ? "--prefs '" + prefs + "' " : "") +
        replaceAll(replaceAll(c.args, "{dir}", dir.string()), "{assets}", test::assetsDir()) +
        " >/dev/null 2>'" + (dir / "stderr.txt").string() + "'";
    int status = std::system(cmd.c_str());
    std::string err = test::readFile(dir / "stderr.txt");
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    for (const auto& [name, text] : kGiven) EXPECT_EQ(test::readFile(dir / name), text) << name;
    EXPECT_EQ(test::readFile(prefs), storeBytes) << "the store was changed";
    EXPECT_EQ(test::readFile(test::assetsDir() + "/scenes/scenes.json").substr(0, 1), "{");
    EXPECT_EQ(test::readFile(test::assetsDir() + "/scenes/level01.json").substr(0, 1), "{");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadOptions,
    testing::Values(
        BadOption{"negativeFrames", "--frames -1", "--frames: must be 0 or more"},
        BadOption{"negativeScene", "--scene -1", "--scene: must be 0 or more"},
        // Past the counter's end, and within it but all but endless.
        BadOption{"framesPastTheCounter", "--frames 18446744073709551616",
                  "--frames: must be at most 100000000"},
        BadOption{"framesPastTheLimit", "--frames 100000001", "--frames: must be at most 100000000"},
        BadOption{"scriptFramePastTheLimit", "--input far.txt", "is too large (at most 100000000)"},
        BadOption{"nanFrameTime", "--fixed-dt nan",
                  "--fixed-dt: must be a number of seconds from 0.0001 to 1"},
        BadOption{"infiniteFrameTime", "--fixed-dt inf", "--fixed-dt: must be a number of seconds"},
        BadOption{"negativeFrameTime", "--fixed-dt -0.01", "--fixed-dt: must be a number of seconds"},
        BadOption{"zeroFrameTime", "--fixed-dt 0", "--fixed-dt: must be a number of seconds"},
        BadOption{"hugeFrameTime", "--fixed-dt 1e9", "--fixed-dt: must be a number of seconds"},
        BadOption{"fractionFrameTime", "--fixed-dt 1/60", "--fixed-dt: must be a number of seconds"},
        BadOption{"threeInsets", "--safe-insets 1,2,3", "--safe-insets: must be LEFT,TOP,RIGHT,BOTTOM"},
        BadOption{"negativeInset", "--safe-insets 0,-4,0,0", "--safe-insets: must be LEFT,TOP,RIGHT,BOTTOM"},
        BadOption{"nanInset", "--safe-insets nan,0,0,0", "--safe-insets: must be LEFT,TOP,RIGHT,BOTTOM"},
        BadOption{"emptyPrefs", "--prefs ''", "--prefs: must not be empty"},
        BadOption{"emptyAssets", "--assets ''", "--assets: must not be empty"},
        BadOption{"emptyScene", "--scene ''", "--scene: must not be empty"},
        BadOption{"emptyFrames", "--frames ''", "--frames: must not be empty"},
        BadOption{"emptyInput", "--input ''", "--input: must not be empty"},
        BadOption{"prefsIsAFolder", "--prefs folder", "--prefs folder: it is a folder"},
        // What SQLite would block on, write into, or move aside as "not a store".
        BadOption{"prefsIsAFifo", "--frames 2 --prefs pipe",
                  "--prefs pipe: it is a FIFO, expected a store file"},
        BadOption{"prefsIsADevice", "--frames 2 --prefs /dev/null", "--prefs /dev/null: it is a device"},
        BadOption{"prefsIsTheScript", "--input script.txt --prefs ./script.txt",
                  "--prefs ./script.txt: that is the input script, not a store; refusing to use it"},
        BadOption{"prefsIsAScene", "--frames 2 --prefs {assets}/scenes/level01.json",
                  "level01.json: that is a scene, not a store"},
        // A path that does not exist yet may still end at a scene once its ".." is taken.
        BadOption{"prefsIsASceneThroughAMissingFolder",
                  "--frames 2 --prefs {assets}/nowhere/../scenes/level01.json",
                  "level01.json: that is a scene, not a store"},
        BadOption{"emptySolveLevel", "solve ''", "level: must not be empty"},
        BadOption{"solveTheEndScene", "solve 66 --budget 1", "solve: scene 66 is not a level"},
        BadOption{"dumpOverTheStore", "--frames 2 --dump prefs.sqlite", "that is the preference store"},
        BadOption{"logOverTheStoreLog", "--frames 2 --log-file prefs.sqlite-wal",
                  "that is the preference store"},
        BadOption{"dumpOverTheScript", "--input script.txt --dump script.txt", "that is the input script"},
        BadOption{"logOverTheScript", "--input ./script.txt --log-file {dir}/script.txt",
                  "that is the input script"},
        BadOption{"logOverTheSceneList", "--frames 2 --log-file {assets}/scenes/scenes.json",
                  "that is the scene list"},
        BadOption{"dumpOverAScene", "--frames 2 --dump {assets}/scenes/level01.json", "that is a scene"},
        BadOption{"dumpOverASceneThroughAMissingFolder",
                  "--frames 2 --dump {assets}/nowhere/../scenes/level01.json", "that is a scene"},
        BadOption{"dumpOverAForeignFile", "--frames 2 --dump foreign.txt",
                  "is not a dump file of an earlier run"},
        BadOption{"logOverAForeignFile", "--frames 2 --log-file foreign.txt",
                  "is not a log file of an earlier run"},
        BadOption{"frameTimesOverAForeignFile", "--frames 2 --frame-times foreign.txt",
                  "is not a file of frame times of an earlier run"},
        BadOption{"dumpAndLogInOneFile", "--frames 2 --dump out.txt --log-file out.txt",
                  "also given to --dump"},
        BadOption{"dumpIntoAFolder", "--frames 2 --dump folder", "--dump folder: it is a folder"},
        // Failures that show only once the run is under way still fail it.
        BadOption{"dumpOnAFullDisk", "--frames 2 --dump /dev/full",
                  "cannot write the dump file /dev/full: the disk is full", 4},
        BadOption{"logOnAFullDisk", "--frames 2 --fixed-dt 0.01 --log-file /dev/full",
                  "the log file is incomplete: cannot write /dev/full: the disk is full", 4},
        BadOption{"solveOverAScene", "solve 1 --budget 1 --out {assets}/scenes/level01.json",
                  "that is a scene"},
        BadOption{"solveOverAForeignFile", "solve 1 --budget 1 --out foreign.txt",
                  "is not an input script of an earlier run"},
        BadOption{"clickOnNothing", "--input clickless.txt",
                  "input script line 1: no object at \"Nowhere/At/All\""}),
    [](const testing::TestParamInfo<BadOption>& instance) { return std::string(instance.param.name); });

// A headless win while another copy of the game holds the store: the run plays on, the dump shows
// the notice and what is unsaved, and the run ends saying so with a non-zero exit.
TEST(HeadlessRun, ProgressThatCouldNotBeSavedFailsTheRunAndSaysWhy) {
    fs::path dir = fs::temp_directory_path() / ("barrage-held-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string prefs = (dir / "prefs.sqlite").string();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(prefs.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other,
                     "PRAGMA journal_mode = WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER);"
                     "BEGIN IMMEDIATE",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    std::string cmd = "timeout 120 '" + test::barrageBin() + "' --headless --assets '" + test::assetsDir() +
                      "' --prefs '" + prefs + "' --scene 1 --input '" + test::assetsDir() +
                      "/scenes/level01.solution' --dump '" + (dir / "dump.jsonl").string() +
                      "' >/dev/null 2>'" + (dir / "stderr.txt").string() + "'";
    int status = std::system(cmd.c_str());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    const std::string err = test::readFile(dir / "stderr.txt");
    EXPECT_EQ(WEXITSTATUS(status), 4) << err;
    EXPECT_NE(err.find("barrage: progress could not be saved: cannot save preference \"LevelPassed\" in " +
                       prefs + ": another copy of the game holds the save"),
              std::string::npos)
        << err;
    const std::string dump = test::readFile(dir / "dump.jsonl");
    const std::string last = dump.substr(dump.rfind('\n', dump.size() - 2) + 1);
    EXPECT_NE(last.find(R"("LevelPassed":1)"), std::string::npos) << last.substr(0, 200);
    EXPECT_NE(last.find(R"("notice":"Progress could not be saved: another copy of the game holds the save")"),
              std::string::npos);
    EXPECT_NE(last.find(R"("unsaved":["BestTime.1","LevelPassed","NoHitMedal.1"])"), std::string::npos);
    fs::remove_all(dir);
}

// "--frames 0" runs no frame: the run is its start and the dump after it.
TEST(HeadlessRun, ZeroFramesRunsNoFrame) {
    const fs::path dir = fs::temp_directory_path() / ("barrage-zero-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "out.txt";
    EXPECT_EQ(test::runCommand(test::shellQuoted(test::barrageBin()) + " --headless --frames 0 --assets " +
                                   test::shellQuoted(test::assetsDir()) + " --prefs " +
                                   test::shellQuoted(dir / "prefs.sqlite") + " --dump " +
                                   test::shellQuoted(dir / "d"),
                               out),
              0)
        << test::readFile(out);
    const std::string dump = test::readFile((dir / "d").string());
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 1);
    EXPECT_NE(dump.find("\"frame\":0,"), std::string::npos) << dump.substr(0, 200);
    fs::remove_all(dir);
}

// A solver that cannot start its search processes (here: no file descriptor left for a pipe)
// says so, with the code of an unexpected failure, not "not solved".
TEST(SolveCommand, ASearchThatCannotStartItsProcessesSaysSo) {
    const fs::path dir = fs::temp_directory_path() / ("barrage-solve-fds-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path out = dir / "out.txt";
    // What the test itself has open is closed first, so the game has the same few descriptors.
    EXPECT_EQ(test::runCommand("exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; (ulimit -n 7 && exec " +
                                   test::shellQuoted(test::barrageBin()) + " solve 1 --budget 5 --assets " +
                                   test::shellQuoted(test::assetsDir()) + ")",
                               out),
              3)
        << test::readFile(out);
    EXPECT_NE(test::readFile(out).find("barrage: solve: cannot start a search process: Too many open files"),
              std::string::npos)
        << test::readFile(out);
    fs::remove_all(dir);
}

// What `barrage check` reads is bounded, and what it says about it is one short, plain line.
TEST(CheckCommand, EndlessOrHugeOrHostileInputGivesOneShortPlainLine) {
    fs::path dir = fs::temp_directory_path() / ("barrage-check-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "unterminated.json", std::ios::binary)
        << "{\"format\": 1, \"name\": \"" << std::string(2u << 20, 'a');
    std::ofstream(dir / "escapes.json", std::ios::binary)
        << R"({"format": 1, "name": "x", "objects": [{"name": "a", "bo\u001b[2Jgus\nx": 1}]})";
    const struct {
        std::string path;
        const char* says;
    } cases[] = {{"/dev/zero", "/dev/zero: larger than 16 MiB, the most a scene file may be"},
                 {(dir / "unterminated.json").string(), "unterminated.json"},
                 {(dir / "escapes.json").string(), "\\x1B"}};
    for (const auto& c : cases) {
        const fs::path err = dir / "stderr.txt";
        std::string cmd = "timeout 60 '" + test::barrageBin() + "' check '" + c.path + "' >/dev/null 2>'" +
                          err.string() + "'";
        int status = std::system(cmd.c_str());
        std::string text = test::readFile(err);
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.path;
        EXPECT_NE(text.find(c.says), std::string::npos) << text.substr(0, 300);
        EXPECT_LE(text.size(), 1100u) << c.path;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text.substr(0, 300);
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << c.path;
    }
    fs::remove_all(dir);
}

// A recording with a frame time that is not one is refused before anything runs, naming its line.
TEST(CommandLine, ABadRecordedFrameTimeIsOneLineThatNamesTheFileAndLine) {
    fs::path dir = fs::temp_directory_path() / ("barrage-options-" + std::to_string(::getpid()) + "-dt");
    fs::create_directories(dir);
    for (const char* bad : {"nan", "inf", "-1", "5"}) {
        SCOPED_TRACE(bad);
        const fs::path script = dir / "recording.script";
        std::ofstream(script) << "at 0 dt 0.016\nat 1 dt " << bad << "\nat 2 quit\n";
        std::string cmd = "timeout 60 '" + test::barrageBin() + "' --headless --assets '" +
                          test::assetsDir() + "' --prefs '" + (dir / "prefs.sqlite").string() +
                          "' --input '" + script.string() + "' --dump '" + (dir / "d.dump").string() +
                          "' >/dev/null 2>'" + (dir / "stderr.txt").string() + "'";
        int status = std::system(cmd.c_str());
        std::string err = test::readFile(dir / "stderr.txt");
        EXPECT_EQ(WEXITSTATUS(status), 2) << err;
        EXPECT_EQ(err, "barrage: " + script.string() +
                           ":2: frame time must be a number of seconds from 0 to 1, got \"" + bad + "\"\n");
        EXPECT_FALSE(fs::exists(dir / "d.dump"));
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace barrage
