// The desktop game keeps its window and sound in a module it loads only for a window: an installed
// copy finds the module relative to itself, a headless run does without it, and a copy whose module
// is gone says so in one line and ends with exit code 3.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;

TEST(DeviceModule, AnInstalledCopyOpensItsWindowThroughItAndWithoutItSaysSoInOneLine) {
    const fs::path dir = fs::temp_directory_path() / ("barrage-module-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path out = dir / "out.txt";
    ASSERT_EQ(test::runCommand("cmake --install '" BARRAGE_BINARY_DIR "' --prefix " + test::shellQuoted(dir / "root"), out), 0)
        << test::readFile(out.string());
    const std::string game = test::shellQuoted(dir / "root/games/barrage");
    const std::string window = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + game +
                               " --no-interactive --scene 1 --frames 3 --prefs " + test::shellQuoted(dir / "p.db") +
                               " --screenshot " + test::shellQuoted(dir / "s.png");

    ASSERT_EQ(test::runCommand(window, out), 0) << test::readFile(out.string());
    EXPECT_EQ(test::readFile(out.string()).find("headless"), std::string::npos) << test::readFile(out.string());
    EXPECT_TRUE(fs::exists(dir / "s.png"));

    std::size_t removed = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "root"))
        if (entry.path().filename() == "barrage-devices.so") removed += fs::remove(entry.path());
    ASSERT_EQ(removed, 1u);
    fs::remove(dir / "s.png");
    EXPECT_EQ(test::runCommand(window, out), 3);
    const std::string said = test::readFile(out.string());
    EXPECT_EQ(said.rfind("barrage: cannot load the window and sound module: ", 0), 0u) << said;
    EXPECT_NE(said.find("barrage-devices.so"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    EXPECT_FALSE(fs::exists(dir / "s.png"));

    EXPECT_EQ(test::runCommand(game + " --headless --scene 1 --frames 3 --prefs " + test::shellQuoted(dir / "p.db"), out), 0)
        << test::readFile(out.string());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace barrage
