// An installed copy of the game finds its own assets, relative to itself: installed with the build's
// own install rules, moved somewhere else as a whole, it still checks its scenes and wins a level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;

TEST(InstalledLayout, AMovedInstallFindsItsAssetsChecksThemAndWinsALevel) {
    const fs::path dir = fs::temp_directory_path() / ("barrage-install-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path out = dir / "out.txt";
    fs::create_directories(dir);
    ASSERT_EQ(
        test::runCommand(
            "cmake --install '" BARRAGE_BINARY_DIR "' --prefix " + test::shellQuoted(dir / "first"), out),
        0)
        << test::readFile(out);
    fs::rename(dir / "first", dir / "moved");
    const std::string game =
        std::string(BARRAGE_EMULATOR) + " " + test::shellQuoted(dir / "moved/games/barrage");

    ASSERT_EQ(test::runCommand(game + " check", out), 0) << test::readFile(out);
    EXPECT_NE(test::readFile(out).find("all scenes are valid"), std::string::npos) << test::readFile(out);

    const fs::path assets = dir / "moved/share/games/barrage/assets";
    ASSERT_TRUE(fs::exists(assets / "scenes/level01.solution"));
    ASSERT_EQ(test::runCommand("cd / && " + game + " --headless --scene 1 --input " +
                                   test::shellQuoted(assets / "scenes/level01.solution") + " --prefs " +
                                   test::shellQuoted(dir / "prefs.sqlite") + " --dump " +
                                   test::shellQuoted(dir / "d.dump"),
                               out),
              0)
        << test::readFile(out);
    EXPECT_NE(test::readFile(dir / "d.dump").find("\"LevelPassed\":1"), std::string::npos);

    // With its own assets gone it refuses to run, naming the folder it looked in, even from a
    // folder that holds someone else's "assets".
    fs::rename(assets, dir / "elsewhere");
    fs::create_directories(dir / "work");
    fs::create_directory_symlink(dir / "elsewhere", dir / "work/assets");
    const std::string run = " --headless --frames 1 --prefs " + test::shellQuoted(dir / "prefs.sqlite");
    for (const std::string& args : {run, std::string(" check")}) {
        SCOPED_TRACE(args);
        EXPECT_NE(test::runCommand("cd " + test::shellQuoted(dir / "work") + " && " + game + args, out), 0);
        EXPECT_NE(test::readFile(out).find(assets.string()), std::string::npos) << test::readFile(out);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace barrage
