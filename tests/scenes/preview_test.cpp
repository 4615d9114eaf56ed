// `barrage preview`: one picture of a whole shipped level, drawn offscreen without a display, with
// its solution's path; a level that is not there is refused with one line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir_test.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::shellQuoted;

struct Outcome {
    int code = -1;
    std::string err;
};

Outcome preview(const std::string& args, const fs::path& dir) {
    const fs::path err = dir / "stderr.txt";
    // The GL driver keeps what it allocates until the process ends; under ASan that is not the game's leak.
    const std::string cmd =
        "env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
        "timeout 120 " +
        shellQuoted(test::barrageBin()) + " preview " + args + " >/dev/null 2>" + shellQuoted(err);
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(err.string())};
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | std::uint8_t(bytes[at + i]);
    return v;
}

class Preview : public test::TempDirTest {
protected:
    Preview() : TempDirTest("preview") {}
};

TEST_F(Preview, DrawsAShippedLevelWithItsSolutionsPathWithoutADisplay) {
    const fs::path png = dir_ / "level07.png";
    Outcome r = preview("7 --out " + shellQuoted(png), dir_);
    if (r.err.find("cannot draw") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("points of the solution's path"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no solution"), std::string::npos) << r.err;
    const std::string bytes = readFile(png.string());
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(bigEndian(bytes, 16), 1920u);
    EXPECT_EQ(bigEndian(bytes, 20), 640u);
}

TEST_F(Preview, ALevelThatIsNotThereIsRefusedWithOneLine) {
    for (const char* level : {"0", "99"}) {
        Outcome r = preview(std::string(level) + " --out " + shellQuoted(dir_ / "x.png"), dir_);
        EXPECT_EQ(r.code, 2) << level;
        EXPECT_NE(r.err.find("preview: no level " + std::string(level) + " in the scene list"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "x.png"));
    }
}

}  // namespace
}  // namespace barrage
