// The enemy levels: each can be lost by a script that walks into its hazard (the bonus counter and
// health spent, or the player gone with "GameOver" shown), and the helicopter's panel freezes its
// level with a way on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "tests/support/dump_lines.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

using test::dumpsOf;
using test::objectAt;

namespace fs = std::filesystem;
using test::readFile;

// Levels with a tank or a helicopter in them.
std::vector<int> enemyLevels() {
    // Searches the raw text, so it depends on the files' spacing: one space after the colon. The
    // closing quote keeps longer class names that merely begin the same way from matching.
    std::vector<int> levels;
    for (int level = 1; level <= test::shippedLevelCount(); ++level) {
        std::string scene = readFile(test::shippedLevelFile(level, "json"));
        if (scene.find("\"type\": \"Tank\"") != std::string::npos ||
            scene.find("\"type\": \"Helocpter\"") != std::string::npos)
            levels.push_back(level);
    }
    return levels;
}

// Guards the tests that take their levels from this list: an empty one would leave LostLevel with
// nothing to run.
TEST(EnemyLevels, ThereAreSome) { EXPECT_GE(enemyLevels().size(), 2u); }

class LostLevel : public ::testing::TestWithParam<int> {};

TEST_P(LostLevel, ItsLoseScriptWalksIntoItsHazard) {
    const int level = GetParam();
    ASSERT_TRUE(fs::exists(test::shippedLevelFile(level, "lose")))
        << "an enemy level ships a script that loses it";
    test::TestEngine t;
    t.loadShipped(level);
    std::string dumps = t.play(readFile(test::shippedLevelFile(level, "lose")));
    // Cuts out the last line, which holds the final dump. The search starts at size - 2 to step
    // over the closing newline: in "a\nb\n" (size 4) it starts at 2, finds the newline at 1 and
    // keeps "b\n". With a single line nothing is found, and npos + 1 wraps to 0, which keeps the
    // whole text.
    nlohmann::json dump = nlohmann::json::parse(dumps.substr(dumps.rfind('\n', dumps.size() - 2) + 1));
    EXPECT_EQ(dump["scene"], level);
    EXPECT_EQ(dump["prefs"]["LevelPassed"], 0) << "not won";
    EXPECT_EQ(dump["timeScale"], 1) << "not frozen behind a panel";
    EXPECT_LT(dump["classWide"]["Movement.add"].get<int>(), 0) << "the bonus counter is spent";
    const nlohmann::json* health = objectAt(dump, "Canvas/Health");
    ASSERT_NE(health, nullptr);
    EXPECT_NE((*health)["text"], "Health :3") << "health is spent";
    // A player who is still there has lost health but not the game, so the game-over text and
    // screen are required just when the object is gone.
    if (!objectAt(dump, "Player")) {
        const nlohmann::json* over = objectAt(dump, "Canvas/GameOver");
        ASSERT_NE(over, nullptr);
        EXPECT_EQ((*over)["text"], "GameOver");
        const nlohmann::json* screen = objectAt(dump, "GameOverScreen/Panel");
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE((*screen)["active"]) << "the game-over screen shows";
    }
}

// The first helicopter level's solution, with a look at the level while the helicopter's panel is up.
TEST(HelicopterLevel, ItsPanelFreezesTheLevelUntilFlyOnAndTheLevelIsStillWon) {
    // Levels count from 1, so 0 stands for "none found yet" and makes the loop keep the first
    // match.
    int level = 0;
    for (int l : enemyLevels())
        if (level == 0 &&
            readFile(test::shippedLevelFile(l, "json")).find("\"HeliPanel\"") != std::string::npos)
            level = l;
    ASSERT_NE(level, 0);
    std::string solution = readFile(test::shippedLevelFile(level, "solution"));
    const std::string flyOn = "click HeliPanel/Fly on";
    const std::size_t at = solution.find(flyOn);
    ASSERT_NE(at, std::string::npos);
    // Searches backwards from the click to the "at " that opens its line; stol then reads the
    // digits and stops at the space. For "at 900 click HeliPanel/Fly on" this gives 900, and the
    // extra dump goes to frame 899, while the panel is still up.
    const long flyOnFrame = std::stol(solution.substr(solution.rfind("at ", at) + 3));
    // Relies on the solution ending in a newline; otherwise this command would be glued to its
    // last line.
    solution += "at " + std::to_string(flyOnFrame - 1) + " dump\n";
    std::string sorted;
    {
        // Moves the appended dump from the end to its place in frame order. Lines that do not
        // begin with "at " are dropped on the way.
        std::vector<std::pair<long, std::string>> lines;
        std::istringstream in(solution);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("at ", 0) == 0) lines.emplace_back(std::stol(line.substr(3)), line);
        // Stable, so commands given for the same frame keep the order in which the script lists
        // them.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& l : lines) sorted += l.second + "\n";
    }
    test::TestEngine t;
    t.loadShipped(level);
    std::vector<nlohmann::json> dumps = dumpsOf(t.play(sorted));
    ASSERT_GE(dumps.size(), 2u);
    // The first dump is taken as the frozen one, so the solution itself must not dump before the
    // panel is up.
    const nlohmann::json& frozen = dumps.front();
    EXPECT_EQ(frozen["timeScale"], 0);
    EXPECT_EQ(objectAt(frozen, "Helicopter"), nullptr) << "brought down";
    const nlohmann::json* panel = objectAt(frozen, "HeliPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE((*panel)["active"]);
    // The fallback is the value that fails, so a dump without the key does not pass; the closed
    // panel's check further down falls back to true for the same reason.
    EXPECT_TRUE(objectAt(frozen, "HeliPanel/Fly on")->value("interactable", false));
    EXPECT_TRUE(frozen["classWide"]["Helocpter.aA"]);
    // The log is read after the whole script has run, so these counts cover the entire level and
    // not just the time up to the frozen dump.
    EXPECT_EQ(t.logCount("Enemy Hleath0"), 1u) << "three shells, three hits";
    EXPECT_GE(t.logCount("start"), 1u) << "the radio mast was passed";
    // Equal counts mean that each "start" logged was matched by an "End" before the run was over.
    EXPECT_EQ(t.logCount("start"), t.logCount("End"));

    // After the button is clicked the panel must be inactive again and the class-wide flag, true
    // in the frozen dump, back to false.
    const nlohmann::json& won = dumps.back();
    EXPECT_EQ(won["prefs"]["LevelPassed"], level);
    EXPECT_FALSE(objectAt(won, "HeliPanel")->value("active", true));
    EXPECT_FALSE(won["classWide"]["Helocpter.aA"]);
    EXPECT_FALSE(t.logContains("is none"));
    EXPECT_FALSE(t.logContains("cannot run"));
}

INSTANTIATE_TEST_SUITE_P(Levels, LostLevel, ::testing::ValuesIn(enemyLevels()),
                         [](const auto& instance) { return "Level" + std::to_string(instance.param); });

}  // namespace
}  // namespace barrage
