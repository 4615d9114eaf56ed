// The whole game as shipped: every level in the scene list played in order from the main menu in
// one store, the progress the menu then shows, the last level's way on, and every behaviour class
// of the game put to use by some scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "engine/log/log_system.h"
#include "tests/support/dump_lines.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

using test::dumpsOf;
using test::objectAt;

namespace fs = std::filesystem;
using test::readFile;

fs::path scenesDir() { return fs::path(BARRAGE_SOURCE_DIR) / "assets" / "scenes"; }

std::vector<std::string> sceneList() {
    return nlohmann::json::parse(readFile(scenesDir() / "scenes.json"))["scenes"]
        .get<std::vector<std::string>>();
}

std::string levelFile(int level, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.%s", level, extension);
    return name;
}

std::set<std::string> classesUnder(const nlohmann::json& node) {
    std::set<std::string> out;
    if (node.is_object()) {
        if (node.contains("type") && node["type"].is_string()) out.insert(node["type"].get<std::string>());
        for (const auto& [key, value] : node.items()) out.merge(classesUnder(value));
    } else if (node.is_array()) {
        for (const auto& value : node) out.merge(classesUnder(value));
    }
    return out;
}

// The level whose win saves nothing, wherever the list ends.
constexpr int kUnsaved = 65;

// A solution's actions (its dumps left out) and its last frame, where the win panel is up.
struct Solution {
    std::vector<std::pair<long, std::string>> actions;
    long last = 0;
};

Solution readSolution(int level) {
    Solution s;
    std::istringstream in(readFile(scenesDir() / levelFile(level, "solution")));
    std::string line;
    while (std::getline(in, line)) {
        long frame = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "at %ld %n", &frame, &used) != 1) continue;
        std::string action = line.substr(used);
        s.last = std::max(s.last, frame);
        if (action != "dump" && action != "quit") s.actions.emplace_back(frame, action);
    }
    return s;
}

// Levels may be added after 65 (the menu has buttons up to 75); build index 65 stays a level.
TEST(SceneList, HoldsTheMainMenuTheLevelsAndTheEnd) {
    std::vector<std::string> scenes = sceneList();
    ASSERT_GE(scenes.size(), std::size_t(kUnsaved + 2));
    ASSERT_LE(scenes.size(), 77u);
    EXPECT_EQ(scenes[0], "menu.json");
    EXPECT_EQ(scenes.back(), "end.json");
    for (int level = 1; level < int(scenes.size()) - 1; ++level) {
        EXPECT_EQ(scenes[level], levelFile(level, "json"));
        EXPECT_TRUE(fs::exists(scenesDir() / levelFile(level, "solution"))) << level;
    }
}

TEST(SceneList, EveryBehaviourClassOfTheGameIsUsedBySomeShippedScene) {
    std::set<std::string> used;
    for (const std::string& scene : sceneList())
        used.merge(classesUnder(nlohmann::json::parse(readFile(scenesDir() / scene))));
    test::TestEngine t;
    ASSERT_FALSE(t.registry().classes().empty());
    for (const auto& info : t.registry().classes())
        EXPECT_TRUE(used.count(info->name)) << info->name << " is in no scene";
}

// Each level shows its name among its hints as it starts: the first hint line of the levels written
// from the level sources, a title line of its own in the first ten.
TEST(SceneList, EachLevelShowsItsNameAsItStarts) {
    for (int level = 1; level < int(sceneList().size()) - 1; ++level) {
        nlohmann::json scene = nlohmann::json::parse(readFile(scenesDir() / levelFile(level, "json")));
        test::TestEngine t;
        t.loadShipped(level);
        t.frames(2);
        EXPECT_TRUE(t.object("Hints").activeInHierarchy()) << level;
        const std::string title = level <= 10 ? "Hints/Title" : "Hints/Hint 1";
        EXPECT_EQ(t.part<Label>(title).text(), scene["name"].get<std::string>()) << level;
    }
}

// From the main menu, Play, then each level's solution and its win panel's Next, in one store; the
// last level's Next leads to the end of the game, whose Main menu button ends the run.
TEST(ShippedGame, PlayedInOrderFromTheMenuUnlocksEveryLevelButtonUpToTheLast) {
    const int levels = int(sceneList().size()) - 2;  // the menu before them, the end after
    std::string script = "at 10 click Canvas/Main/Play\n";
    long start = 11;  // a load asked for in frame F shows the new scene from frame F + 1
    for (int level = 1; level <= levels; ++level) {
        Solution s = readSolution(level);
        for (const auto& [frame, action] : s.actions)
            script += "at " + std::to_string(start + frame) + " " + action + "\n";
        long won = start + s.last;
        script += "at " + std::to_string(won - 1) + " dump\n";
        if (level < levels) {
            script += "at " + std::to_string(won) + " click Canvas/WinPanel/Next\n";
            start = won + 1;
        } else {
            script += "at " + std::to_string(won) + " click Canvas/WinPanel/Next\n";
            script += "at " + std::to_string(won + 5) + " dump\n";
            script += "at " + std::to_string(won + 6) + " click Canvas/Main menu\n";
            script += "at " + std::to_string(won + 16) + " dump\n";
        }
    }
    test::TestEngine t;  // an empty store
    t.loadShipped(0);
    std::vector<nlohmann::json> dumps = dumpsOf(t.play(script));
    std::string scenes;
    for (const auto& d : dumps) scenes += std::to_string(d["scene"].get<int>()) + " ";
    ASSERT_GE(dumps.size(), std::size_t(levels + 2)) << scenes;
    for (int level = 1; level <= levels; ++level) {
        const nlohmann::json& d = dumps[level - 1];
        EXPECT_EQ(d["scene"], level);
        const nlohmann::json* panel = objectAt(d, "Canvas/WinPanel");
        ASSERT_NE(panel, nullptr) << level;
        EXPECT_TRUE((*panel)["active"]) << "level " << level << " is won";
        // Build index 65 is never written as passed; every other level is as it is won.
        EXPECT_EQ(d["prefs"]["LevelPassed"], level == kUnsaved ? kUnsaved - 1 : level) << level;
    }
    const nlohmann::json& end = dumps[levels];
    EXPECT_EQ(end["scene"], levels + 1) << "Next after the last level shows the end of the game";
    ASSERT_NE(objectAt(end, "Canvas/Title"), nullptr);
    EXPECT_EQ(end["timeScale"], 1);
    EXPECT_EQ(end["classWide"]["Movement.add"], 0);
    for (const LogLine& l : t.logLines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;

    const nlohmann::json& menu = dumps.back();
    EXPECT_EQ(menu["scene"], 0);
    const int passed = levels == kUnsaved ? kUnsaved - 1 : levels;
    EXPECT_EQ(menu["prefs"]["LevelPassed"], passed);
    int on = 0;
    for (int button = 2; button <= 75; ++button) {
        // Only the levels of the list are shown; the menu keeps the others' buttons out of view.
        const bool listed = button <= levels;
        char path[64];
        std::snprintf(path, sizeof path,
                      listed ? "Canvas/Levels/Level %02d" : "Canvas/Levels not shipped/Level %02d", button);
        const nlohmann::json* o = objectAt(menu, path);
        ASSERT_NE(o, nullptr) << path;
        EXPECT_EQ((*o)["active"], listed) << path;
        // "LevelPassed" N opens the buttons of levels 2 to N + 1 whatever the list holds (a stored 74
        // opens 74): after a level 66, the hidden button of a 67 is open too, and stays out of view.
        EXPECT_EQ(o->value("interactable", false), button <= passed + 1) << path;
        // Every level up to the last one written as passed is marked.
        EXPECT_EQ(o->value("marked", false), listed && button <= passed) << path;
        on += listed;
    }
    EXPECT_EQ(on, levels - 1);
    EXPECT_FALSE(t.logContains("is none"));
}

}  // namespace
}  // namespace barrage
