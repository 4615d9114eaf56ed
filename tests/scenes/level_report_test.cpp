// `barrage level-report` over the shipped levels: no keyboard level can be left, holding right wins
// nothing after the first world, every solution stands a shaky hand, and the levels get harder as
// they go. A small seeded report (few random players, short runs, but all 40 shaken trials) checks
// the first rules; the curve takes the full report's random players and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/temp_dir_test.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::shellQuoted;

struct Report {
    int code = -1;
    std::string out;
};

Report report(const std::string& args, const fs::path& dir) {
    const fs::path out = dir / "report.txt";
    const std::string cmd = "timeout 1200 " + shellQuoted(test::barrageBin()) + " level-report " + args;
    const int code = test::runCommand(cmd, out.string());
    return {code, readFile(out.string())};
}

// The report's fault lines alone, to say what broke.
std::string faults(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("fault:", 0) == 0) out += line + "\n";
    return out;
}

class LevelReport : public test::TempDirTest {
protected:
    LevelReport() : TempDirTest("report") {}
};

TEST_F(LevelReport, ShippedLevelsKeepTheirRules) {
    Report r = report("--random 6 --seconds 15 --jitter 40 --no-window --jobs 2 --strict --assets " +
                          shellQuoted(test::assetsDir()),
                      dir_);
    EXPECT_EQ(r.code, 0) << faults(r.out);
    EXPECT_EQ(faults(r.out), "") << r.out.substr(0, 400);
    // Every level has its line, the last one too.
    const int last = test::shippedLevelCount();
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\\n +" + std::to_string(last) + " +[0-9]+ "))) << r.out;
    EXPECT_NE(r.out.find("# random wins by world:"), std::string::npos) << r.out;
}

TEST_F(LevelReport, TheLevelsGetHarderWorldByWorld) {
    // The report's own random players, all of them for their whole time: the curve is judged on the
    // figures the full report gives.
    Report r = report(
        "--random 200 --seconds 40 --jitter 0 --no-window --only-right --curve --strict --jobs 3 "
        "--assets " +
            shellQuoted(test::assetsDir()),
        dir_);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("fault:"), std::string::npos) << r.out;
}

TEST_F(LevelReport, TheCurveNamesALevelEasierThanTheOneBeforeIt) {
    // The first level of world 2 swapped with its last: the easiest now comes after the hardest.
    const fs::path assets = dir_ / "assets";
    fs::copy(test::assetsDir(), assets, fs::copy_options::recursive);
    const fs::path scenes = assets / "scenes";
    fs::rename(scenes / "level11.json", scenes / "swap.json");
    fs::rename(scenes / "level21.json", scenes / "level11.json");
    fs::rename(scenes / "swap.json", scenes / "level21.json");
    Report r = report(
        "20 21 --random 40 --seconds 20 --jitter 0 --no-window --only-right --curve --strict --jobs 2 "
        "--assets " +
            shellQuoted(assets),
        dir_);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("fault: level 21: random players win"), std::string::npos) << r.out;
}

TEST_F(LevelReport, AKeyboardLevelWithoutItsRoofIsNamed) {
    // Level 4 as it was before its roof: jumps in the air carry the player over the end wall.
    const fs::path assets = dir_ / "assets";
    fs::copy(test::assetsDir(), assets, fs::copy_options::recursive);
    const fs::path scene = assets / "scenes" / "level04.json";
    nlohmann::json level = nlohmann::json::parse(readFile(scene.string()));
    auto& objects = level["objects"];
    const auto before = objects.size();
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const nlohmann::json& o) { return o["name"] == "Ceiling"; }),
                  objects.end());
    ASSERT_LT(objects.size(), before) << "level 4 has no roof to take away";
    std::ofstream(scene) << level.dump(1);
    Report r = report(
        "4 --random 10 --jitter 0 --no-window --jobs 2 --strict --assets " + shellQuoted(assets), dir_);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("fault: level 4: the keyboard player leaves the level"), std::string::npos) << r.out;
}

TEST_F(LevelReport, AShakenStartStillReachesTheFlagBeforeRightIsLetGo) {
    // Level 1's solution letting go of right the frame after its win: a start moved later reaches
    // the flag later, and a release played at its old frame would stop the player short of it.
    const fs::path assets = dir_ / "assets";
    fs::copy(test::assetsDir(), assets, fs::copy_options::recursive);
    std::ofstream(assets / "scenes" / "level01.solution")
        << "at 5 down Canvas/Controls/Right\nat 120 click Canvas/Controls/Jump\n"
           "at 223 up Canvas/Controls/Right\nat 228 dump\n";
    Report r = report("1 --random 0 --jitter 40 --jobs 2 --assets " + shellQuoted(assets), dir_);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\\n +1 +1 .* 13\\+ +40/40\\n"))) << r.out;
}

TEST_F(LevelReport, ALevelThatIsNotThereIsRefusedWithOneLine) {
    Report r = report("99 --assets " + shellQuoted(test::assetsDir()), dir_);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("level-report: no level 99 in the scene list"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace barrage
