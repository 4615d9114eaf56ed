// What the shipped screens show around their panels: a panel over every title and hint, the
// on-screen move buttons gone under one, the Mute buttons saying what the sound is, and the menu's
// ticks following a reset at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/prefs/memory_prefs_store.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

std::vector<std::string> drawnPaths(test::TestEngine& t) {
    UiFrame frame;
    t.engine().fillUiFrame(frame);
    std::vector<std::string> out;
    for (const UiWidget& w : frame.widgets) out.push_back(t.engine().uiWidgetPath(w.id));
    return out;
}

std::ptrdiff_t indexOf(const std::vector<std::string>& list, const std::string& path) {
    const auto it = std::find(list.begin(), list.end(), path);
    return it == list.end() ? -1 : it - list.begin();
}

std::string textOf(test::TestEngine& t, const std::string& path) {
    UiFrame frame;
    t.engine().fillUiFrame(frame);
    for (const UiWidget& w : frame.widgets)
        if (t.engine().uiWidgetPath(w.id) == path) return w.text;
    return "(not drawn)";
}

// Level 2's title has a group of its own, made after the pause menu: it is drawn before the panel
// all the same, so "Paused" is never crossed by it.
TEST(Panels, APausePanelIsDrawnOverTheLevelsTitleMadeAfterIt) {
    test::TestEngine t;
    t.loadShipped(2);
    t.play("at 2 press Escape\nat 3 dump");
    const std::vector<std::string> drawn = drawnPaths(t);
    const std::ptrdiff_t title = indexOf(drawn, "Hints/Title");
    ASSERT_GE(title, 0) << "the title still shows two frames in";
    ASSERT_LT(indexOf(drawn, "Hints"), indexOf(drawn, "PauseMenu/PausePanel"));
    EXPECT_LT(title, indexOf(drawn, "PauseMenu/PausePanel"));
    EXPECT_LT(title, indexOf(drawn, "PauseMenu/PausePanel/Paused"));
}

TEST(Panels, TheMoveButtonsGoUnderThePauseAndWinPanelsAndComeBack) {
    test::TestEngine t;
    t.loadShipped(1);
    t.frames(2);
    const std::vector<std::string> controls = {"Canvas/Controls/Left", "Canvas/Controls/Right",
                                               "Canvas/Controls/Jump"};
    for (const std::string& c : controls) EXPECT_GE(indexOf(drawnPaths(t), c), 0) << c;
    t.play("at 3 press Escape\nat 4 dump");
    for (const std::string& c : controls)
        EXPECT_EQ(indexOf(drawnPaths(t), c), -1) << c << " under the pause panel";
    EXPECT_GE(indexOf(drawnPaths(t), "Canvas/Restart"), 0) << "a button that stands for no key stays";
    t.play("at 6 press Escape\nat 7 dump");
    for (const std::string& c : controls) EXPECT_GE(indexOf(drawnPaths(t), c), 0) << c << " after resuming";

    // Held by a finger as the panel opens, a button stays until the finger lets go.
    t.play("at 9 down Canvas/Controls/Right\nat 10 press Escape\nat 11 dump");
    std::vector<std::string> drawn = drawnPaths(t);
    EXPECT_GE(indexOf(drawn, "Canvas/Controls/Right"), 0);
    EXPECT_EQ(indexOf(drawn, "Canvas/Controls/Left"), -1);
    t.play("at 13 up Canvas/Controls/Right\nat 14 dump");
    EXPECT_EQ(indexOf(drawnPaths(t), "Canvas/Controls/Right"), -1);

    test::TestEngine won;
    won.loadShipped(1);
    won.play(test::readFile(test::shippedLevelFile(1, "solution")));
    ASSERT_TRUE(won.object("Canvas/WinPanel").activeSelf());
    for (const std::string& c : controls)
        EXPECT_EQ(indexOf(drawnPaths(won), c), -1) << c << " under the win panel";
}

// The label comes from the global pause itself, wherever the pause was set.
TEST(Panels, EachMuteButtonSaysUnmuteWhileTheSoundIsPausedAndTheMenuAgrees) {
    test::TestEngine t;
    t.loadShipped(7);
    const std::string mute = "PauseMenu/PausePanel/Mute";
    t.play("at 2 press Escape\nat 3 dump");
    EXPECT_EQ(textOf(t, mute), "Mute");
    t.play("at 5 click " + mute + "\nat 6 dump");
    EXPECT_EQ(textOf(t, mute), "Unmute");
    t.play("at 8 click PauseMenu/PausePanel/Restart\nat 10 press Escape\nat 11 dump");
    EXPECT_EQ(textOf(t, mute), "Unmute") << "a restarted level is still muted and says so";
    t.play("at 13 click PauseMenu/PausePanel/Main menu\nat 15 dump");
    ASSERT_EQ(t.engine().activeBuildIndex(), 0);
    EXPECT_EQ(textOf(t, "Canvas/Main/Mute"), "Unmute");
    t.click("Canvas/Main/Mute");
    EXPECT_EQ(textOf(t, "Canvas/Main/Mute"), "Mute");
    EXPECT_FALSE(t.engine().audioPaused());
}

TEST(Panels, AResetTakesTheMenusTicksOffAtOnce) {
    test::TestEngine t(
        {}, std::make_unique<MemoryPrefsStore>(std::map<std::string, std::int32_t>{{"LevelPassed", 3}}));
    t.loadShipped(0);
    t.frames(2);
    auto marked = [&](const std::string& path) { return t.part<Button>(path).marked(); };
    ASSERT_TRUE(marked("Canvas/Main/Level 1"));
    ASSERT_TRUE(marked("Canvas/Levels/Level 03"));
    EXPECT_FALSE(marked("Canvas/Levels/Level 04"));
    t.click("Canvas/Main/Reset progress");
    t.click("Canvas/Confirm reset/Reset");
    t.frames(1);
    EXPECT_FALSE(marked("Canvas/Main/Level 1"));
    EXPECT_FALSE(marked("Canvas/Levels/Level 03"));
    EXPECT_FALSE(t.part<Button>("Canvas/Levels/Level 03").interactable());
}

}  // namespace
}  // namespace barrage
