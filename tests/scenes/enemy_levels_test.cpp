// The enemy levels: each can be lost by a script that walks into its hazard (the bonus counter and
// health spent, or the player gone with "GameOver" shown).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;

fs::path shipped(int level, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.%s", level, extension);
    return fs::path(BARRAGE_SOURCE_DIR) / "assets" / "scenes" / name;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int levelCount() {
    std::ifstream in(fs::path(BARRAGE_SOURCE_DIR) / "assets" / "scenes" / "scenes.json");
    return int(nlohmann::json::parse(in)["scenes"].size()) - 1;
}

// Levels with a tank or a helicopter in them.
std::vector<int> enemyLevels() {
    std::vector<int> levels;
    for (int level = 1; level <= levelCount(); ++level) {
        std::string scene = readFile(shipped(level, "json"));
        if (scene.find("\"type\": \"Tank\"") != std::string::npos ||
            scene.find("\"type\": \"Helocpter\"") != std::string::npos)
            levels.push_back(level);
    }
    return levels;
}

const nlohmann::json* objectAt(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

TEST(EnemyLevels, ThereAreSome) { EXPECT_GE(enemyLevels().size(), 1u); }

class LostLevel : public ::testing::TestWithParam<int> {};

TEST_P(LostLevel, ItsLoseScriptWalksIntoItsHazard) {
    const int level = GetParam();
    ASSERT_TRUE(fs::exists(shipped(level, "lose"))) << "an enemy level ships a script that loses it";
    test::TestEngine t;
    t.loadShipped(level);
    std::string dumps = t.play(readFile(shipped(level, "lose")));
    nlohmann::json dump = nlohmann::json::parse(dumps.substr(dumps.rfind('\n', dumps.size() - 2) + 1));
    EXPECT_EQ(dump["scene"], level);
    EXPECT_EQ(dump["prefs"]["LevelPassed"], 0) << "not won";
    EXPECT_EQ(dump["timeScale"], 1) << "not frozen behind a panel";
    EXPECT_LT(dump["classWide"]["Movement.add"].get<int>(), 0) << "the bonus counter is spent";
    const nlohmann::json* health = objectAt(dump, "Canvas/Health");
    ASSERT_NE(health, nullptr);
    EXPECT_NE((*health)["text"], "Health :3") << "health is spent";
    if (!objectAt(dump, "Player")) {
        const nlohmann::json* over = objectAt(dump, "Canvas/GameOver");
        ASSERT_NE(over, nullptr);
        EXPECT_EQ((*over)["text"], "GameOver");
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LostLevel, ::testing::ValuesIn(enemyLevels()),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace barrage
