// `barrage solve`: the script it finds wins the level when the game replays it, a level that cannot
// be won is reported as such with how far the search got, and bad arguments are refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/dump_lines.h"
#include "tests/support/temp_dir_test.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;
using test::lastDump;

// A scene list of two small levels: the goal a few steps to the right, and the goal behind a wall
// too high to jump.
std::string fixtureAssets() { return test::fixturePath("solver/assets"); }

using test::readFile;
using test::shellQuoted;

class SolverRun : public test::TempDirTest {
protected:
    SolverRun() : TempDirTest("solver") {}

    // Runs barrage with `args`; returns the exit code, with stderr in err_. The bound only keeps a
    // fault from hanging the suite: every run here ends on its own within its budget.
    int barrage(const std::string& args) {
        // `args` goes to the shell as it stands because it holds several words, so callers quote
        // the paths inside it.
        std::string cmd = "timeout 120 " + shellQuoted(test::barrageBin()) + " " + args + " >" +
                          shellQuoted(dir_ / "stdout.txt") + " 2>" + shellQuoted(dir_ / "stderr.txt");
        int status = std::system(cmd.c_str());
        err_ = readFile(dir_ / "stderr.txt");
        out_ = readFile(dir_ / "stdout.txt");
        // A run that hits the bound gives 124, the exit code of `timeout`, and a shell ended by a
        // signal gives -1. Neither can pass for the 0, 1 or 2 that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string err_, out_;
};

TEST_F(SolverRun, FindsAScriptThatTheGameReplaysToTheWin) {
    fs::path script = dir_ / "found.solution";
    ASSERT_EQ(barrage("solve 1 --budget 30 --assets " + shellQuoted(fixtureAssets()) + " --out " +
                      shellQuoted(script)),
              0)
        << err_;
    EXPECT_NE(err_.find("level 1: solved"), std::string::npos) << err_;
    EXPECT_NE(err_.find("frames simulated"), std::string::npos) << err_;
    std::string text = readFile(script);
    EXPECT_EQ(text.rfind("# Level 1: found by barrage solve", 0), 0u) << text;
    EXPECT_NE(text.find("The goal is reached at frame"), std::string::npos) << text;
    EXPECT_NE(text.find("down Canvas/Controls/Right"), std::string::npos) << text;

    ASSERT_EQ(barrage("--headless --scene 1 --assets " + shellQuoted(fixtureAssets()) + " --prefs " +
                      shellQuoted(dir_ / "prefs.sqlite") + " --input " + shellQuoted(script) + " --dump " +
                      shellQuoted(dir_ / "dump")),
              0)
        << err_;
    nlohmann::json dump = lastDump(readFile(dir_ / "dump"));
    EXPECT_EQ(dump["prefs"]["LevelPassed"], 1);
    EXPECT_EQ(dump["timeScale"], 0);
    bool panelShown = false;
    for (const auto& o : dump["objects"])
        if (o["path"] == "Canvas/WinPanel") panelShown = o["active"];
    EXPECT_TRUE(panelShown);
}

TEST_F(SolverRun, WritesTheScriptToTheStandardOutputWithoutOut) {
    ASSERT_EQ(barrage("solve 1 --budget 30 --assets " + shellQuoted(fixtureAssets())), 0) << err_;
    EXPECT_EQ(out_.rfind("# Level 1: found by barrage solve", 0), 0u) << out_;
    EXPECT_NE(out_.find(" dump\n"), std::string::npos) << out_;
}

TEST_F(SolverRun, ALevelItCannotWinIsReportedWithHowFarItGot) {
    fs::path script = dir_ / "partial.solution";
    EXPECT_EQ(barrage("solve 2 --budget-frames 20000 --assets " + shellQuoted(fixtureAssets()) + " --out " +
                      shellQuoted(script)),
              1)
        << err_;
    EXPECT_NE(err_.find("level 2: not solved"), std::string::npos) << err_;
    EXPECT_NE(err_.find("furthest x"), std::string::npos) << err_;
    EXPECT_NE(err_.find("(goal at x 5.00)"), std::string::npos) << err_;
    std::string text = readFile(script);
    EXPECT_EQ(text.rfind("# Level 2: not solved by barrage solve", 0), 0u) << text;
    EXPECT_NE(text.find("at "), std::string::npos) << "the best partial plan is written" << text;
}

// The budget is counted in frames simulated: the same budget gives the same search, and so the
// same script, however busy the machine is.
TEST_F(SolverRun, TheSameBudgetOfFramesGivesTheSameScript) {
    std::string scripts[2];
    for (std::string& text : scripts) {
        fs::path script = dir_ / "partial.solution";
        EXPECT_EQ(barrage("solve 2 --budget-frames 20000 --assets " + shellQuoted(fixtureAssets()) +
                          " --out " + shellQuoted(script)),
                  1)
            << err_;
        text = readFile(script);
    }
    EXPECT_EQ(scripts[0], scripts[1]);
    EXPECT_NE(scripts[0].find("frames simulated in"), std::string::npos) << scripts[0];
}

struct BadArgs {
    // Becomes part of the test's name and of a file name, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    const char* args;
    const char* says;
};

// googletest finds this by the argument's type, so it has to stay in the namespace of `BadArgs`.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const BadArgs& c, std::ostream* os) { *os << c.name; }

class SolverBadArgs : public testing::TestWithParam<BadArgs> {};

TEST_P(SolverBadArgs, AreRefusedWithOneLineAndExitTwo) {
    const BadArgs& c = GetParam();
    fs::path err =
        fs::temp_directory_path() / ("barrage-solver-args-" + std::to_string(::getpid()) + "-" + c.name);
    std::string cmd = "timeout 60 " + shellQuoted(test::barrageBin()) + " solve " + c.args + " --assets " +
                      shellQuoted(fixtureAssets()) + " >/dev/null 2>" + shellQuoted(err);
    int status = std::system(cmd.c_str());
    std::string text = readFile(err);
    fs::remove(err);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SolverBadArgs,
    testing::Values(BadArgs{"levelPastTheList", "7",
                            "solve: no level 7 in the scene list (levels are 1 to 2)"},
                    BadArgs{"theMainMenu", "0", "solve: no level 0 in the scene list"},
                    BadArgs{"negativeLevel", "-3", "level: must be 0 or more"},
                    BadArgs{"negativeBudget", "1 --budget -1", "--budget: must be 0 or more"},
                    BadArgs{"noFrames", "1 --budget-frames 0", "--budget-frames"},
                    BadArgs{"framesNotANumber", "1 --budget-frames lots", "--budget-frames"},
                    BadArgs{"levelNotANumber", "one", "level"}),
    [](const testing::TestParamInfo<BadArgs>& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace barrage
