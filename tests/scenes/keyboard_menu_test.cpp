// The shipped game by keys alone: the committed keyboard script goes from the main menu into
// level 1, wins it, takes Next and comes back to the menu through the pause panel, and the dumps on
// the way show where the focus was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <vector>

#include "tests/support/dump_lines.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

using test::dumpsOf;
using test::objectAt;

const std::string kScript = std::string(BARRAGE_SOURCE_DIR) + "/assets/scenes/keyboard.solution";

std::vector<std::string> focusedIn(const nlohmann::json& dump) {
    std::vector<std::string> out;
    for (const auto& o : dump["objects"])
        if (o.value("focused", false)) out.push_back(o["path"]);
    return out;
}

TEST(KeyboardOnly, TheScriptHasKeyLinesAlone) {
    std::istringstream lines(test::readFile(kScript));
    const std::regex action(R"(^at\s+\d+\s+(\w+)(\s.*)?$)");
    std::string line;
    int keys = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, action)) << line;
        const std::string verb = m[1];
        EXPECT_TRUE(verb == "press" || verb == "hold" || verb == "release" || verb == "dump" ||
                    verb == "quit")
            << "not a key line: " << line;
        keys += verb == "press" || verb == "hold" || verb == "release";
    }
    EXPECT_GT(keys, 0);
}

TEST(KeyboardOnly, FromTheMenuIntoLevelOneWinNextAndBackToTheMenu) {
    test::TestEngine t;  // an empty store
    t.loadShipped(0);
    const std::vector<nlohmann::json> dumps = dumpsOf(t.play(test::readFile(kScript)));
    ASSERT_GE(dumps.size(), 4u);

    // Enter on the focused Play started level 1, which the held arrow and Up won.
    const nlohmann::json& won = dumps[0];
    EXPECT_EQ(won["scene"], 1);
    EXPECT_EQ(won["timeScale"], 0);
    EXPECT_EQ((*objectAt(won, "Canvas/WinPanel"))["active"], true);
    EXPECT_EQ(focusedIn(won), std::vector<std::string>{"Canvas/WinPanel/Next"});

    // Enter on Next: level 2 runs, and there the arrows are the player's, so nothing has the focus.
    const nlohmann::json& next = dumps[1];
    EXPECT_EQ(next["scene"], 2);
    EXPECT_EQ(next["timeScale"], 1);
    EXPECT_TRUE(focusedIn(next).empty());

    // Escape paused it; Down went from Resume to Main menu.
    const nlohmann::json& paused = dumps[2];
    EXPECT_EQ(paused["timeScale"], 0);
    EXPECT_EQ(focusedIn(paused), std::vector<std::string>{"PauseMenu/PausePanel/Main menu"});

    // Enter on Main menu: back in the menu, level 1 won and marked, level 2 open, Continue on level 2.
    const nlohmann::json& menu = dumps.back();
    EXPECT_EQ(menu["scene"], 0);
    EXPECT_EQ(menu["prefs"]["LevelPassed"], 1);
    EXPECT_EQ(menu["prefs"]["SavedScane"], 2);
    EXPECT_EQ(menu["timeScale"], 1);
    EXPECT_EQ((*objectAt(menu, "Canvas/Main/Level 1")).value("marked", false), true);
    EXPECT_EQ((*objectAt(menu, "Canvas/Levels/Level 02")).value("interactable", false), true);
    EXPECT_EQ((*objectAt(menu, "Canvas/Levels/Level 02")).value("marked", false), false);
    EXPECT_EQ((*objectAt(menu, "Canvas/Main/Continue")).value("interactable", false), true);
    EXPECT_EQ(focusedIn(menu), std::vector<std::string>{"Canvas/Main/Play"});
    EXPECT_FALSE(t.logContains("is none"));
}

}  // namespace
}  // namespace barrage
