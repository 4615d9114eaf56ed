// The shipped game from its main menu: a level left through the pause menu is the one Continue brings
// back, and the pause menu works the same in the level entered again.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "game/overlays/menu.h"
#include "game/player/movement.h"
#include "tests/support/test_support.h"

namespace barrage {

using namespace barrage::game;
namespace {

// A level's shipped solution with its frames moved to start at `start`, without its dumps.
std::string solutionFrom(const std::string& file, std::uint64_t start) {
    std::ifstream in(test::assetsDir() + "/scenes/" + file);
    std::ostringstream out;
    const std::regex line(R"(^at\s+(\d+)\s+(.*)$)");
    std::smatch m;
    for (std::string raw; std::getline(in, raw);)
        if (std::regex_match(raw, m, line) && m[2] != "dump" && m[2] != "quit")
            out << "at " << start + std::stoull(m[1]) << " " << m[2] << "\n";
    return out.str();
}

std::string at(std::uint64_t frame, const std::string& action) {
    return "at " + std::to_string(frame) + " " + action + "\n";
}

TEST(PausePlaythrough, QuieThenContinueReturnsToTheSameLevelWhichKeepsTheRules) {
    test::TestEngine t;
    t.loadShipped(0);
    Engine& e = t.engine();
    t.play(at(10, "click Canvas/Main/Play"));
    ASSERT_EQ(e.activeBuildIndex(), 1);
    t.play(solutionFrom("level01.solution", e.frame()));
    ASSERT_EQ(Prefs::getInt("LevelPassed"), 1) << "level 1 was not won";
    t.play(at(e.frame(), "click Canvas/WinPanel/Next"));
    ASSERT_EQ(e.activeBuildIndex(), 2);

    // Pause in level 2, then leave through the pause menu.
    std::uint64_t f = e.frame();
    t.play(at(f + 30, "press Escape"));
    ASSERT_TRUE(Menu::GameIsPased);
    ASSERT_EQ(e.timeScale(), 0);
    Movement::add = 3;
    // One script from here to Continue: a run that ends in the main menu ends the application there
    // (its quit hook), so the menu is looked at through a dump.
    std::string dumps = t.play(at(f + 35, "click PauseMenu/PausePanel/Main menu") + at(f + 40, "dump") +
                               at(f + 46, "click Canvas/Main/Continue"));
    const std::string menu = dumps.substr(0, dumps.find('\n'));
    for (const char* expected : {"\"scene\":0", "\"timeScale\":1", "\"Movement.add\":0",
                                 "\"Menu.GameIsPased\":false", "\"SavedScane\":2"})
        EXPECT_NE(menu.find(expected), std::string::npos) << expected << " in " << menu.substr(0, 400);
    ASSERT_EQ(e.activeBuildIndex(), 2) << "Continue brings back the level left";
    EXPECT_FALSE(t.object("PauseMenu/PausePanel").activeSelf());
    EXPECT_LT(t.object("Player").position().x, -11) << "a level entered again starts over";

    // The same rules in the level entered again: one Escape pauses, the next resumes; the pause
    // button too; and Quie writes it again.
    f = e.frame();
    t.play(at(f + 5, "press Escape"));
    EXPECT_TRUE(Menu::GameIsPased);
    EXPECT_EQ(e.timeScale(), 0);
    EXPECT_TRUE(t.object("PauseMenu/PausePanel").activeSelf());
    t.play(at(f + 8, "press Escape"));
    EXPECT_FALSE(Menu::GameIsPased);
    EXPECT_EQ(e.timeScale(), 1);
    EXPECT_FALSE(t.object("PauseMenu/PausePanel").activeSelf());
    t.play(at(f + 10, "click PauseMenu/Pause"));
    EXPECT_TRUE(Menu::GameIsPased);
    t.play(at(f + 12, "click PauseMenu/PausePanel/Resume"));
    EXPECT_FALSE(Menu::GameIsPased);
    EXPECT_EQ(e.timeScale(), 1);
    t.play(at(f + 14, "click PauseMenu/Pause") + at(f + 16, "click PauseMenu/PausePanel/Main menu"));
    ASSERT_EQ(e.activeBuildIndex(), 0);
    EXPECT_EQ(Prefs::getInt("SavedScane"), 2);
    EXPECT_EQ(Prefs::getInt("LevelPassed"), 1) << "leaving never touches the wins";
    for (const auto& l : t.logLines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

// Restart on the pause panel reloads the level running: the flag is cleared with the old scene.
TEST(PausePlaythrough, RestartFromThePausePanelStartsTheLevelOverRunning) {
    test::TestEngine t;
    t.loadShipped(2);
    t.play("at 30 down Canvas/Controls/Right\nat 60 up Canvas/Controls/Right\nat 61 press Escape");
    ASSERT_TRUE(Menu::GameIsPased);
    t.play("at 65 click PauseMenu/PausePanel/Restart");
    EXPECT_EQ(t.engine().activeBuildIndex(), 2);
    EXPECT_FALSE(Menu::GameIsPased);
    EXPECT_EQ(t.engine().timeScale(), 1);
    EXPECT_LT(t.object("Player").position().x, -11);
    t.play("at 70 press Escape");
    EXPECT_TRUE(Menu::GameIsPased) << "the first Escape after the restart pauses";
}

}  // namespace
}  // namespace barrage
