// The shipped levels are really played: each level's committed solution wins it from its start with
// the on-screen controls alone, the same way in two runs and in two processes, and the committed
// playthrough goes from the main menu through two levels and back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/flow/level_cotrol.h"
#include "tests/scenes/solution_run.h"
#include "tests/support/dump_lines.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;
using test::expectObject;
using test::lastDump;
using test::readFile;

std::string readShipped(const std::string& name) {
    return readFile(fs::path(test::assetsDir()) / "scenes" / name);
}

using test::shellQuoted;

bool interactable(const nlohmann::json& dump, const std::string& path) {
    const nlohmann::json* o = expectObject(dump, path);
    return o && o->value("interactable", false);
}

std::string solutionName(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.solution", level);
    return name;
}

}  // namespace

std::string test::withDumps(const std::string& script, int every) {
    std::vector<std::pair<long, std::string>> lines;
    std::istringstream in(script);
    std::string line;
    long last = 0;
    while (std::getline(in, line)) {
        long frame = 0;
        if (std::sscanf(line.c_str(), "at %ld", &frame) != 1) continue;
        lines.emplace_back(frame, line);
        last = std::max(last, frame);
    }
    for (long f = 0; f <= last; f += every) lines.emplace_back(f, "at " + std::to_string(f) + " dump");
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& [frame, text] : lines) out += text + "\n";
    return out;
}

namespace {

using test::withDumps;

// Every level of the scene list (build index 0 is the main menu).
int shippedLevelCount() { return test::shippedLevelCount(); }

// Winning build index 65 writes no progress (a level after it is saved as any other): a fresh
// store still holds 0.
int passedAfterWinning(int level) { return level == 65 ? 0 : level; }

// A scene's behaviour field as its file gives it (0 when missing).
int behaviourField(const nlohmann::json& scene, const std::string& type, const std::string& field,
                   const std::function<bool(const nlohmann::json&)>& which = {}) {
    std::function<int(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
        for (const auto& o : objects) {
            for (const auto& b : o.value("behaviours", nlohmann::json::array()))
                if (b["type"] == type && (!which || which(b))) return b.value(field, 0);
            if (o.contains("children"))
                if (int v = walk(o["children"])) return v;
        }
        return 0;
    };
    return walk(scene["objects"]);
}

class ShippedLevel : public ::testing::TestWithParam<int> {};

// Levels whose player is the keyboard body: played with the axis and the jump button instead of the
// on-screen controls.
bool isKeyboardLevel(int level) {
    // For level 4 the name level04.solution becomes level04.json; the scene text is then searched
    // for the quoted word as it stands, without parsing the JSON.
    std::string scene = readShipped(fs::path(solutionName(level)).replace_extension(".json").string());
    return scene.find("\"movePc\"") != std::string::npos;
}

// Its solution wins it from the start: the checks of the run's last dump and log.
void expectWon(int level, const std::string& solution, const test::TestEngine& t,
               const nlohmann::json& dump) {
    if (!isKeyboardLevel(level)) {
        EXPECT_EQ(solution.find("press "), std::string::npos) << "on-screen controls only";
        EXPECT_EQ(solution.find("hold "), std::string::npos) << "on-screen controls only";
    }
    EXPECT_EQ(dump["scene"], level);
    EXPECT_EQ(dump["prefs"]["LevelPassed"], passedAfterWinning(level));
    EXPECT_EQ(dump["timeScale"], 0) << "the win panel freezes the level";
    const nlohmann::json* panel = expectObject(dump, "Canvas/WinPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE((*panel)["active"]);
    EXPECT_NE(expectObject(dump, "Player"), nullptr) << "won alive";
    const nlohmann::json* health = expectObject(dump, "Canvas/Health");
    ASSERT_NE(health, nullptr);
    if (!isKeyboardLevel(level)) {
        EXPECT_EQ((*health)["text"], "Health :3") << "won unhurt";
    }
    EXPECT_FALSE(t.logContains("is none")) << "no missing reference on the way";

    // Its par is the time its solution wins in, as a win records it, and the menu's button shows the
    // same par. The level whose win saves nothing records no time or medal.
    const nlohmann::json scene =
        nlohmann::json::parse(readShipped(fs::path(solutionName(level)).replace_extension(".json").string()));
    const int par = behaviourField(scene, "WinRecord", "par");
    EXPECT_GT(par, 0);
    const std::string best = "BestTime." + std::to_string(level),
                      medal = "NoHitMedal." + std::to_string(level);
    if (level == game::LevelCotrol::kLastLevel) {
        EXPECT_FALSE(dump["prefs"].contains(best));
        EXPECT_FALSE(dump["prefs"].contains(medal));
    } else {
        EXPECT_EQ(dump["prefs"].value(best, 0), par)
            << "bring the par up to date: python3 scripts/make_par.py";
        // Whether it comes with the medal is the solution's own business: one may take a hit that the
        // win's point of health makes good again.
        EXPECT_LE(dump["prefs"].value(medal, 0), 1);
    }
    const nlohmann::json menu = nlohmann::json::parse(readShipped("menu.json"));
    EXPECT_EQ(behaviourField(menu, "LevelMark", "par",
                             [&](const nlohmann::json& b) { return b["level"] == level; }),
              par);
}

// One run of the solution, with a dump every ten frames, judged by every check of that run; a second
// run for the check that two runs agree.
TEST_P(ShippedLevel, ItsSolutionWinsItFromTheStartAndTwoRunsOfItGiveIdenticalDumps) {
    const int level = GetParam();
    const std::string solution = readShipped(solutionName(level));
    const std::string script = withDumps(solution, 10);
    test::TestEngine t;
    t.loadShipped(level);
    const std::string run = t.play(script);
    {
        SCOPED_TRACE("its solution wins it from the start");
        expectWon(level, solution, t, lastDump(run));
    }
    {
        SCOPED_TRACE("two runs of its solution give identical dumps");
        test::TestEngine again;
        again.loadShipped(level);
        EXPECT_GT(std::count(run.begin(), run.end(), '\n'), 10);
        EXPECT_TRUE(run == again.play(script)) << "the runs differ";
    }
    const std::vector<nlohmann::json> dumps = test::dumpsOf(run);
    if (test::isCannonLevel(level)) {
        SCOPED_TRACE("its hazards fire while its solution wins it and their shots are cleaned up");
        test::expectHazardsFireAndTheirShotsAreCleanedUp(level, dumps);
    }
    {
        SCOPED_TRACE("no hazard in view lies under an on-screen control");
        test::expectNoHazardInViewUnderAControl(level, dumps);
    }
}

TEST_P(ShippedLevel, HasThumbSizedControlsAndStartsWithTheWinPanelHidden) {
    test::TestEngine t;
    t.loadShipped(GetParam());
    EXPECT_FALSE(t.object("Canvas/WinPanel").activeSelf());
    if (isKeyboardLevel(GetParam())) return;  // keys and pad only: no on-screen controls
    for (const char* control : {"Canvas/Controls/Left", "Canvas/Controls/Right", "Canvas/Controls/Jump"}) {
        const UiLayout& layout = t.part<Button>(control).layout();
        EXPECT_GE(layout.width, 96) << control;
        EXPECT_GE(layout.height, 96) << control;
        EXPECT_EQ(layout.anchorY, 1) << control << " sits at the bottom of the screen";
    }
}

TEST_P(ShippedLevel, TheGameGivesByteIdenticalDumpsInTwoProcesses) {
    const char* bin = std::getenv("BARRAGE_BIN");
    if (!bin) GTEST_SKIP() << "BARRAGE_BIN is set when the tests run under ctest";
    const int level = GetParam();
    fs::path dir = fs::temp_directory_path() /
                   ("barrage-level-runs-" + std::to_string(getpid()) + "-" + std::to_string(level));
    fs::remove_all(dir);
    fs::create_directories(dir);
    { std::ofstream(dir / "script") << withDumps(readShipped(solutionName(level)), 20); }
    std::string dumps[2];
    for (int run = 0; run < 2; ++run) {
        std::string n = std::to_string(run);
        std::string command = shellQuoted(bin) + " --headless --assets " + shellQuoted(test::assetsDir()) +
                              " --prefs " + shellQuoted(dir / ("prefs" + n + ".sqlite")) + " --scene " +
                              std::to_string(level) + " --input " + shellQuoted(dir / "script") + " --dump " +
                              shellQuoted(dir / ("dump" + n)) + " > " + shellQuoted(dir / ("out" + n)) +
                              " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << readFile(dir / ("out" + n));
        dumps[run] = readFile(dir / ("dump" + n));
    }
    EXPECT_GT(std::count(dumps[0].begin(), dumps[0].end(), '\n'), 10);
    EXPECT_TRUE(dumps[0] == dumps[1]) << "the runs differ";
    EXPECT_EQ(lastDump(dumps[0])["prefs"]["LevelPassed"], passedAfterWinning(level));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Range(1, shippedLevelCount() + 1),
                         [](const auto& instance) { return "Level" + std::to_string(instance.param); });

TEST(ShippedPlaythrough, FromTheMainMenuThroughTwoLevelsAndBackUnlocksLevelsTwoAndThree) {
    test::TestEngine t;  // an empty store
    t.loadShipped(0);
    nlohmann::json dump = lastDump(t.play(readShipped("playthrough.solution")));
    EXPECT_EQ(dump["scene"], 0);
    EXPECT_EQ(dump["prefs"]["LevelPassed"], 2);
    EXPECT_EQ(dump["timeScale"], 1);
    EXPECT_TRUE(interactable(dump, "Canvas/Main/Continue"));
    int on = 0, off = 0;
    for (const auto& o : dump["objects"]) {
        std::string path = o["path"];
        if (path.rfind("Canvas/Levels", 0) != 0 || path.find("/Level ") == std::string::npos) continue;
        bool expected = path == "Canvas/Levels/Level 02" || path == "Canvas/Levels/Level 03";
        EXPECT_EQ(o.value("interactable", false), expected) << path;
        // Counts by what is expected, not by the state found: the totals below check that there
        // are 74 level entries with levels 2 and 3 among them, while the line above checks the
        // state of each.
        ++(expected ? on : off);
    }
    EXPECT_EQ(on, 2);
    EXPECT_EQ(off, 72);
    EXPECT_FALSE(t.logContains("is none"));
}

}  // namespace
}  // namespace barrage

namespace barrage {
namespace {

// On a desktop the arrow keys and Space work the on-screen controls.
TEST(ShippedLevelKeys, LevelOneIsWonWithTheKeyboard) {
    test::TestEngine t;
    t.loadShipped(1);
    // The dumps returned are not used; the checks below read the engine, which keeps the state the
    // script left.
    t.play("at 5 hold Right\nat 120 press Space\nat 250 release Right\nat 255 dump\n");
    EXPECT_TRUE(t.object("Canvas/WinPanel").activeSelf());
    EXPECT_EQ(t.engine().prefs().getInt("LevelPassed"), 1);
}

}  // namespace
}  // namespace barrage
