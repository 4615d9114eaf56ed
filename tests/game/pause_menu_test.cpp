// The pause menu: Escape and the bound buttons against the flag, the time scale and the panel, and
// Quie's way back to the main menu through the saved progress.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "game/flow/you_win_text.h"
#include "game/overlays/menu.h"
#include "game/player/movement.h"
#include "tests/support/test_support.h"

namespace barrage {

using namespace barrage::game;
namespace {

using test::readFile;

// Every build index holds the fixture level, so Quie's main menu and reestart's reload have the
// pause menu too.
void startFixtureList(test::TestEngine& t, int buildIndex) {
    SceneListDef list;
    list.folder = std::string(BARRAGE_SOURCE_DIR) + "/tests/fixtures/overlays";
    // Eight entries make build indexes 0 to 7 valid, and index 7 is the highest any case here
    // starts. A case with a higher index needs a longer list.
    list.scenes.assign(8, "pause_level.json");
    t.engine().setSceneList(list);
    std::string error;
    ASSERT_TRUE(t.engine().startScene(buildIndex, error)) << error;
}

struct EscapeCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    const char* scene;
    // Runs after the first frame and before the script. When set, it also turns on the win panel
    // checks at the end, so it has to leave WinPanel active.
    std::function<void(test::TestEngine&)> before;
    const char* script;
    bool paused;
    float scale;
    bool panelShown;
    const char* error;  // logged, when not empty
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the struct's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

// Shows the panel and stops time by hand. No level is won on the way, which is why YWG is still
// expected to be false afterwards.
void freezeBehindWinPanel(test::TestEngine& t) {
    t.object("WinPanel").setActive(true);
    Time::setScale(0);
}

class PauseMenuEscape : public testing::TestWithParam<EscapeCase> {};

TEST_P(PauseMenuEscape, FlagScaleAndPanel) {
    const EscapeCase& c = GetParam();
    test::TestEngine t;
    t.loadSceneText(readFile(test::fixturePath(std::string("overlays/") + c.scene)), 3);
    t.frames(1);
    if (c.before) c.before(t);
    t.play(c.script);
    EXPECT_EQ(Menu::GameIsPased, c.paused);
    // Exact comparison is fine for these floats: the expected scales are only 0 and 1, which a
    // float holds exactly.
    EXPECT_EQ(Time::scale(), c.scale);
    // A scene in which no PausePanel is found skips this check, and panelShown then has no effect.
    if (Handle<GameObject> panel = t.find("PausePanel"); panel.alive()) {
        EXPECT_EQ(panel->activeSelf(), c.panelShown);
    }
    // With an empty error the check turns round: a logged line containing "Menu." fails the case.
    if (*c.error)
        EXPECT_TRUE(t.logContains(c.error)) << "expected a logged error: " << c.error;
    else
        EXPECT_FALSE(t.logContains("Menu."));
    if (c.before) {
        EXPECT_TRUE(t.object("WinPanel").activeSelf()) << "the pause menu never touches the win panel";
        EXPECT_FALSE(YouWinText::YWG);
    }
}

// Resuming sets the scale to 1 and does not restore the earlier value. Over the frozen win panel
// it goes 0, 0, 1: frozen by hand, still 0 after the Escape at 2, then 1 after the Escape at 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, PauseMenuEscape,
    testing::Values(
        EscapeCase{"OneEscapePauses", "pause_level.json", {}, "at 2 press Escape", true, 0, true, ""},
        EscapeCase{"TheNextEscapeResumes",
                   "pause_level.json",
                   {},
                   "at 2 press Escape\nat 5 press Escape",
                   false,
                   1,
                   false,
                   ""},
        EscapeCase{"HoldingEscapeTogglesOnce",
                   "pause_level.json",
                   {},
                   "at 2 hold Escape\nat 30 release Escape",
                   true,
                   0,
                   true,
                   ""},
        EscapeCase{"OverAFrozenWinPanelTheScaleStaysZero", "pause_level.json", freezeBehindWinPanel,
                   "at 2 press Escape", true, 0, true, ""},
        EscapeCase{"OverAFrozenWinPanelTheNextEscapeSetsOne", "pause_level.json", freezeBehindWinPanel,
                   "at 2 press Escape\nat 5 press Escape", false, 1, false, ""},
        EscapeCase{
            "ResumeButtonWhileRunning", "pause_level.json", {}, "at 2 click Resume", false, 1, false, ""},
        EscapeCase{"ResumeButtonWhilePaused",
                   "pause_level.json",
                   {},
                   "at 2 press Escape\nat 4 click Resume",
                   false,
                   1,
                   false,
                   ""},
        EscapeCase{"PauseButtonTapsEscape", "pause_level.json", {}, "at 2 click Pause", true, 0, true, ""},
        EscapeCase{"PauseButtonTwiceResumes",
                   "pause_level.json",
                   {},
                   "at 2 click Pause\nat 4 click Pause",
                   false,
                   1,
                   false,
                   ""},
        EscapeCase{"MenuUnsetEscapeDoesNothing",
                   "pause_menu_unset.json",
                   {},
                   "at 2 press Escape\nat 5 press Escape",
                   false,
                   1,
                   false,
                   "Menu.update: menu is none"}),
    [](const testing::TestParamInfo<EscapeCase>& instance) { return std::string(instance.param.name); });

// savedAfter equals buildIndex in each row, whatever savedBefore was: leaving level 7 over a saved
// 9 stores 7, so the later level is overwritten.
struct QuieCase {
    const char* name;
    int buildIndex;
    std::int32_t savedBefore;
    std::int32_t savedAfter;
};

void PrintTo(const QuieCase& c, std::ostream* os) { *os << c.name; }

class PauseMenuQuie : public testing::TestWithParam<QuieCase> {};

TEST_P(PauseMenuQuie, StoresTheLevelAndReachesTheMenuRunning) {
    const QuieCase& c = GetParam();
    test::TestEngine t;
    startFixtureList(t, c.buildIndex);
    // These three start values differ from what a wrong result would leave: savedBefore is never
    // savedAfter, 4 is no build index used here, and 5 shows that add really went back to 0.
    Prefs::setInt("SavedScane", c.savedBefore);
    Prefs::setInt("LevelPassed", 4);
    Movement::add = 5;
    // The Escape comes first because the button sits on PausePanel, which is hidden until the game
    // is paused.
    t.play("at 2 press Escape\nat 4 click PausePanel/Main menu");
    // For the case that starts in scene 0 this holds even before the click. There the change of
    // SavedScane from 5 to 0 shows that the button ran.
    ASSERT_EQ(t.engine().activeBuildIndex(), 0);
    EXPECT_EQ(Prefs::getInt("SavedScane"), c.savedAfter);
    EXPECT_EQ(Prefs::getInt("LevelPassed"), 4) << "leaving through the pause menu never touches the wins";
    EXPECT_EQ(Time::scale(), 1);
    EXPECT_EQ(Movement::add, 0);
    EXPECT_FALSE(Menu::GameIsPased);
    EXPECT_FALSE(t.object("PausePanel").activeSelf()) << "the menu's own panel starts as its scene says";
    // The main menu's first Escape pauses: the flag was cleared, not left for it to resume.
    t.play("at 8 press Escape");
    EXPECT_TRUE(Menu::GameIsPased);
}

INSTANTIATE_TEST_SUITE_P(Cases, PauseMenuQuie,
                         testing::Values(QuieCase{"Level7", 7, 0, 7},
                                         QuieCase{"Level7OverALaterLevel", 7, 9, 7},
                                         QuieCase{"InTheMainMenuWritesZero", 0, 5, 0}),
                         [](const testing::TestParamInfo<QuieCase>& instance) {
                             return std::string(instance.param.name);
                         });

// reestart leaves GameIsPased alone, but replacing the scene clears it: the reloaded level's first
// Escape pauses instead of resuming a panel that is no longer there.
TEST(PauseMenu, RestartWhilePausedStartsTheLevelRunning) {
    test::TestEngine t;
    startFixtureList(t, 5);
    t.play("at 2 press Escape\nat 4 click PausePanel/Restart");
    // The index was 5 before the click too, so the running state checked next is what tells a
    // reload from no reload.
    ASSERT_EQ(t.engine().activeBuildIndex(), 5);
    EXPECT_FALSE(Menu::GameIsPased);
    EXPECT_EQ(Time::scale(), 1);
    EXPECT_FALSE(t.object("PausePanel").activeSelf());
    // Frame numbers count on through the reload, so this must come after the click at 4. A flag
    // still set would make this Escape resume, giving false, 1 and a hidden panel below.
    t.play("at 8 press Escape");
    EXPECT_TRUE(Menu::GameIsPased);
    EXPECT_EQ(Time::scale(), 0);
    EXPECT_TRUE(t.object("PausePanel").activeSelf());
}

}  // namespace
}  // namespace barrage
