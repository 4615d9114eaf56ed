// The cannon and trap levels: their hazards really fire while the solution wins, and each level is
// lost by a script that walks into its hazard (the bonus counter and health spent, or the player
// gone with "GameOver" shown).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "tests/support/dump_lines.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

using test::dumpsOf;
using test::objectAt;

namespace fs = std::filesystem;

// Any one of these classes makes a level a cannon level. The aim, trigger and clean-up classes
// checked further down do not count by themselves.
const char* const kHazardClasses[] = {"fire", "fire1", "Fire2", "hhhhh"};

fs::path shipped(int level, const char* extension) { return test::shippedLevelFile(level, extension); }
std::string readFile(const fs::path& path) { return test::readFile(path.string()); }

int levelCount() { return test::shippedLevelCount(); }

// The behaviour classes a scene file uses, templates included.
std::set<std::string> classesIn(const nlohmann::json& node) {
    std::set<std::string> out;
    if (node.is_object()) {
        // Any string under "type" is taken, so a ui type such as "slider" lands in the set as
        // well. That does no harm while callers look up particular class names.
        if (node.contains("type") && node["type"].is_string()) out.insert(node["type"]);
        for (const auto& [key, value] : node.items()) out.merge(classesIn(value));
    } else if (node.is_array()) {
        for (const auto& value : node) out.merge(classesIn(value));
    }
    return out;
}

std::set<std::string> classesOf(int level) {
    // A missing scene file gives an empty set. Parsing empty text would throw, and this runs while
    // the tests are still being registered.
    if (!fs::exists(shipped(level, "json"))) return {};
    return classesIn(nlohmann::json::parse(readFile(shipped(level, "json"))));
}

// Levels with a cannon or a launcher trap in them.
std::vector<int> cannonLevels() {
    std::vector<int> levels;
    for (int level = 1; level <= levelCount(); ++level) {
        std::set<std::string> classes = classesOf(level);
        for (const char* c : kHazardClasses)
            if (classes.count(c)) {
                levels.push_back(level);
                // One match is enough. A level listed twice would give two tests the same "LevelN"
                // name, which GoogleTest rejects.
                break;
            }
    }
    return levels;
}

// The script with a dump every `every` frames up to its last action, kept in frame order.
std::string withDumps(const std::string& script, int every) {
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(script);
    std::string line;
    int last = 0;
    while (std::getline(in, line)) {
        int frame = 0;
        // Lines that do not begin with "at" and a frame number, such as comments and blank lines,
        // are dropped.
        if (std::sscanf(line.c_str(), "at %d", &frame) != 1) continue;
        lines.emplace_back(frame, line);
        last = std::max(last, frame);
    }
    // The last frame itself gets no added dump. With every = 10 and a last action at frame 30,
    // dumps are added at 10 and 20 only, so a dump the script has at 30 stays the final one.
    for (int f = every; f < last; f += every) lines.emplace_back(f, "at " + std::to_string(f) + " dump");
    // The sort must be stable: actions of one frame keep the script's order, and an added dump,
    // appended after them, shows the state requested after those actions.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& [frame, text] : lines) out += text + "\n";
    return out;
}

TEST(CannonLevels, TogetherTheyPutEveryKindOfCannonAimAndTrapInFrontOfThePlayer) {
    std::set<std::string> all;
    for (int level : cannonLevels()) all.merge(classesOf(level));
    for (const char* c : {"fire", "fire1", "Fire2", "Cannontreger", "Look", "hhhhh", "Destroy"})
        EXPECT_TRUE(all.count(c)) << c << " is in no shipped level";
}

class CannonLevel : public ::testing::TestWithParam<int> {};

TEST_P(CannonLevel, ItsHazardsFireWhileItsSolutionWinsItAndTheirShotsAreCleanedUp) {
    const int level = GetParam();
    test::TestEngine t;
    t.loadShipped(level);
    std::vector<nlohmann::json> dumps = dumpsOf(t.play(withDumps(readFile(shipped(level, "solution")), 10)));
    ASSERT_FALSE(dumps.empty());
    // Copies of the level's templates (shots and their sounds) sit at the root under the template's name.
    std::set<std::string> templates;
    nlohmann::json scene = nlohmann::json::parse(readFile(shipped(level, "json")));
    const nlohmann::json shots = scene.value("templates", nlohmann::json::object());
    // A template without a name of its own goes by its key.
    for (const auto& [key, value] : shots.items()) templates.insert(value.value("name", key));
    std::size_t most = 0;
    for (const nlohmann::json& d : dumps) {
        std::size_t shots = 0;
        // The whole path is compared, so only objects at the root match; a child's path has its
        // parent's name in front. The result is the number of copies present in this one dump.
        for (const auto& o : d["objects"]) shots += templates.count(o["path"].get<std::string>());
        most = std::max(most, shots);
    }
    EXPECT_GE(most, 1u) << "shots fly while the level is played";
    // The limit is on the largest number present at once, not on the total fired. Shots that were
    // never removed would pile up from dump to dump.
    EXPECT_LT(most, 60u) << "and end at the level's catchers";
    // Winning the last level writes no progress.
    EXPECT_EQ(dumps.back()["prefs"]["LevelPassed"], level == levelCount() ? 0 : level);
}

TEST_P(CannonLevel, ItsLoseScriptWalksIntoItsHazard) {
    const int level = GetParam();
    ASSERT_TRUE(fs::exists(shipped(level, "lose"))) << "a cannon level ships a script that loses it";
    test::TestEngine t;
    t.loadShipped(level);
    // Only the last dump is checked, so a lose script needs at least one, taken after the hazard
    // has done its damage.
    nlohmann::json dump = dumpsOf(t.play(readFile(shipped(level, "lose")))).back();
    EXPECT_EQ(dump["scene"], level);
    EXPECT_EQ(dump["prefs"]["LevelPassed"], 0) << "not won";
    EXPECT_LT(dump["classWide"]["Movement.add"].get<int>(), 0) << "the bonus counter is spent";
    const nlohmann::json* health = objectAt(dump, "Canvas/Health");
    ASSERT_NE(health, nullptr);
    EXPECT_NE((*health)["text"], "Health :3") << "health is spent";
    // Both endings count as lost: a player still present with counter and health spent, or a
    // player gone, and only then must the game-over text and screen show.
    if (!objectAt(dump, "Player")) {
        const nlohmann::json* over = objectAt(dump, "Canvas/GameOver");
        ASSERT_NE(over, nullptr);
        EXPECT_EQ((*over)["text"], "GameOver");
        const nlohmann::json* screen = objectAt(dump, "GameOverScreen/Panel");
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE((*screen)["active"]) << "the game-over screen shows";
    }
    EXPECT_FALSE(t.logContains("is none")) << "no missing reference on the way";
}

// The level list is built from the scene files at registration, so a new level with a hazard class
// gets both tests without a change here, and must ship a solution and a lose script.
INSTANTIATE_TEST_SUITE_P(Levels, CannonLevel, ::testing::ValuesIn(cannonLevels()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace barrage
