// The cannon and trap levels: their hazards really fire while the solution wins (judged on the
// shipped-level test's run of it), and each level is lost by a script that walks into its hazard (the
// bonus counter and health spent, or the player gone with "GameOver" shown).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "tests/scenes/solution_run.h"
#include "tests/support/dump_lines.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

using test::dumpsOf;
using test::objectAt;

namespace fs = std::filesystem;
using test::readFile;

// Compared as whole, case-sensitive names. Aiming and clean-up classes such as "Look" or "Destroy"
// are left out, so they do not make a level a cannon level by themselves.
const char* const kHazardClasses[] = {"fire", "fire1", "Fire2", "hhhhh"};

fs::path shipped(int level, const char* extension) { return test::shippedLevelFile(level, extension); }

int levelCount() { return test::shippedLevelCount(); }

// The behaviour classes a scene file uses, templates included.
std::set<std::string> classesIn(const nlohmann::json& node) {
    // Descends into every object and array, so classes in nested children are found too. Any other
    // string under a "type" key, such as a ui type, also lands in the set; callers look up
    // specific class names, so the extra entries do not matter to them.
    std::set<std::string> out;
    if (node.is_object()) {
        if (node.contains("type") && node["type"].is_string()) out.insert(node["type"]);
        for (const auto& [key, value] : node.items()) out.merge(classesIn(value));
    } else if (node.is_array()) {
        for (const auto& value : node) out.merge(classesIn(value));
    }
    return out;
}

std::set<std::string> classesOf(int level) {
    // A level without a scene file yields no classes and so counts as no cannon level, instead of
    // failing in the parser.
    if (!fs::exists(shipped(level, "json"))) return {};
    return classesIn(nlohmann::json::parse(readFile(shipped(level, "json"))));
}

}  // namespace

bool test::isCannonLevel(int level) {
    const std::set<std::string> classes = classesOf(level);
    return std::any_of(std::begin(kHazardClasses), std::end(kHazardClasses),
                       [&](const char* c) { return classes.count(c) > 0; });
}

// Takes the dumps in the order they were made, as the last one is read as the end of the won run.
// A failed ASSERT leaves just this function, so the caller carries on after it.
void test::expectHazardsFireAndTheirShotsAreCleanedUp(int level, const std::vector<nlohmann::json>& dumps) {
    ASSERT_FALSE(dumps.empty());
    // Copies of the level's templates (shots and their sounds) sit at the root under the template's name.
    std::set<std::string> templates;
    nlohmann::json scene = nlohmann::json::parse(readFile(shipped(level, "json")));
    const nlohmann::json shots = scene.value("templates", nlohmann::json::object());
    // A template without a name of its own goes by its key.
    for (const auto& [key, value] : shots.items()) templates.insert(value.value("name", key));
    std::size_t most = 0;
    for (const nlohmann::json& d : dumps) {
        std::size_t flying = 0;
        // A root object's path is its bare name, so it can equal a template's name, while a
        // child's path contains its parent's and does not match. Each match adds 1 to this dump's
        // total.
        for (const auto& o : d["objects"]) flying += templates.count(o["path"].get<std::string>());
        most = std::max(most, flying);
    }
    // The peak covers the dumped moments alone, so the script has to dump while a shot is in the
    // air. Shots that were not removed would pile up towards the upper bound.
    EXPECT_GE(most, 1u) << "shots fly while the level is played";
    EXPECT_LT(most, 60u) << "and end at the level's catchers";
    // Winning build index 65 writes no progress.
    EXPECT_EQ(dumps.back()["prefs"]["LevelPassed"], level == 65 ? 0 : level);
}

namespace {

// Also supplies the parameters of the CannonLevel tests, which GoogleTest collects before it runs
// any test, so the scene files are read that early.
std::vector<int> cannonLevels() {
    std::vector<int> levels;
    for (int level = 1; level <= levelCount(); ++level)
        if (test::isCannonLevel(level)) levels.push_back(level);
    return levels;
}

// Fails for each listed class if no cannon level is found, a case in which CannonLevel would have
// no tests to run.
TEST(CannonLevels, TogetherTheyPutEveryKindOfCannonAimAndTrapInFrontOfThePlayer) {
    std::set<std::string> all;
    for (int level : cannonLevels()) all.merge(classesOf(level));
    for (const char* c : {"fire", "fire1", "Fire2", "Cannontreger", "Look", "hhhhh", "Destroy"})
        EXPECT_TRUE(all.count(c)) << c << " is in no shipped level";
}

class CannonLevel : public ::testing::TestWithParam<int> {};

TEST_P(CannonLevel, ItsLoseScriptWalksIntoItsHazard) {
    const int level = GetParam();
    ASSERT_TRUE(fs::exists(shipped(level, "lose"))) << "a cannon level ships a script that loses it";
    test::TestEngine t;
    t.loadShipped(level);
    // The last dump is the one judged, so the lose script must dump at least once, after the
    // damage is done.
    nlohmann::json dump = dumpsOf(t.play(readFile(shipped(level, "lose")))).back();
    EXPECT_EQ(dump["scene"], level);
    EXPECT_EQ(dump["prefs"]["LevelPassed"], 0) << "not won";
    // The counter must have dropped below zero; a value of exactly 0 does not pass.
    EXPECT_LT(dump["classWide"]["Movement.add"].get<int>(), 0) << "the bonus counter is spent";
    const nlohmann::json* health = objectAt(dump, "Canvas/Health");
    ASSERT_NE(health, nullptr);
    EXPECT_NE((*health)["text"], "Health :3") << "health is spent";
    // The script may end with the player alive but hurt, and then the counter and health checks
    // above are enough. If the player is gone, the game-over text and screen must be there as
    // well.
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

INSTANTIATE_TEST_SUITE_P(Levels, CannonLevel, ::testing::ValuesIn(cannonLevels()),
                         [](const auto& instance) { return "Level" + std::to_string(instance.param); });

}  // namespace
}  // namespace barrage
