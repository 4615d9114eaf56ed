// The levels that teach: level 1 shows its hints at the start and drops them once the player moves,
// and the keyboard level is won with keys alone while its spikes wear the health down.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/log/log_system.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

constexpr int kKeyboardLevel = 4;

std::string shippedSolution(int level) {
    return test::readFile(test::assetsDir() + "/scenes/level0" + std::to_string(level) + ".solution");
}

bool noErrors(const test::TestEngine& t) {
    for (const LogLine& l : t.logLines())
        if (l.level == LogLevel::Error) return false;
    return true;
}

TEST(TeachingLevels, LevelOneShowsItsHintsUntilThePlayerHasMoved) {
    test::TestEngine t;
    t.loadShipped(1);
    t.play("at 3 dump\n");
    ASSERT_FALSE(t.find("Hints").isNone());
    EXPECT_TRUE(t.object("Hints").activeInHierarchy());
    for (const char* line : {"Hints/Hint 1", "Hints/Hint 2", "Hints/Hint 3"})
        EXPECT_FALSE(t.part<Label>(line).text().empty()) << line;

    // Held right on screen from frame 5: gone a moment later, while the level is still being played.
    t.play("at 5 down Canvas/Controls/Right\nat 200 dump\n");
    EXPECT_FALSE(t.object("Hints").activeSelf());
    EXPECT_FALSE(t.object("Canvas/WinPanel").activeSelf());
    EXPECT_TRUE(noErrors(t));
}

TEST(TeachingLevels, TheRightArrowKeyTakesTheMoveHintAtOnce) {
    test::TestEngine t;
    t.loadShipped(1);
    t.play("at 2 hold Right\nat 3 dump\n");
    EXPECT_TRUE(t.find("Hints/Hint 1").isNone()) << "hold > to move";
    EXPECT_FALSE(t.find("Hints/Hint 2").isNone());
}

TEST(TeachingLevels, TheKeyboardLevelIsWonWithAxisAndButtonWhileSpikesCostHealth) {
    test::TestEngine t;
    t.loadShipped(kKeyboardLevel);
    t.play(shippedSolution(kKeyboardLevel));
    EXPECT_TRUE(t.object("Canvas/WinPanel").activeSelf());
    EXPECT_EQ(t.engine().prefs().getInt("LevelPassed"), kKeyboardLevel);
    EXPECT_EQ(t.part<Label>("Canvas/Health").text(), "Hleath:298");
    EXPECT_EQ(t.logCount("hleath298"), 1u);
    EXPECT_TRUE(noErrors(t));
}

TEST(TeachingLevels, WalkingThroughTheKeyboardLevelsSpikesCostsAPointEach) {
    test::TestEngine t;
    t.loadShipped(kKeyboardLevel);
    t.play("at 5 axis Horizontal 1\nat 200 dump\n");  // no jumps: into the first spikes, stopped at the step
    EXPECT_EQ(t.part<Label>("Canvas/Health").text(), "Hleath:299");
    EXPECT_FALSE(t.object("Canvas/WinPanel").activeSelf());
}

}  // namespace
}  // namespace barrage
