// The game's command line: a bad option is a clear message and a non-zero exit, never a run that
// does something other than what was asked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;

struct BadOption {
    const char* name;
    const char* args;
    const char* says;
};

void PrintTo(const BadOption& c, std::ostream* os) { *os << c.name; }

class BadOptions : public testing::TestWithParam<BadOption> {};

TEST_P(BadOptions, AreRefusedWithAMessageThatNamesTheOption) {
    const BadOption& c = GetParam();
    fs::path dir = fs::temp_directory_path() / ("barrage-options-" + std::to_string(::getpid()) + "-" + c.name);
    fs::create_directories(dir);
    // A refused option exits at once; the bound only keeps a fault from hanging the suite.
    std::string cmd = "timeout 60 '" + test::barrageBin() + "' --headless --assets '" + test::assetsDir() +
                      "' --prefs '" + (dir / "prefs.sqlite").string() + "' " + c.args + " >/dev/null 2>'" +
                      (dir / "stderr.txt").string() + "'";
    int status = std::system(cmd.c_str());
    std::ifstream in(dir / "stderr.txt");
    std::string err(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(WEXITSTATUS(status), 2) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadOptions,
                         testing::Values(BadOption{"negativeFrames", "--frames -1", "--frames: must be 0 or more"},
                                         BadOption{"negativeScene", "--scene -1", "--scene: must be 0 or more"}),
                         [](const testing::TestParamInfo<BadOption>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace barrage
