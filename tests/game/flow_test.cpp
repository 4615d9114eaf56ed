// Level flow and saved progress: the level controller, the win panel, the level-select menu and the
// menu-scene buttons, driven in-process through the shipped menu and small fixture scenes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/prefs/memory_prefs_store.h"
#include "game/flow/continue.h"
#include "game/flow/control_menu.h"
#include "game/flow/level_cotrol.h"
#include "game/flow/level_mark.h"
#include "game/flow/level_records.h"
#include "game/flow/play.h"
#include "game/flow/you_win_text.h"
#include "game/player/movement.h"
#include "game/register_classes.h"
#include "tests/support/test_support.h"

namespace barrage {

using namespace barrage::game;
namespace {

using Stored = std::map<std::string, std::int32_t>;

// A store that counts writes of "LevelPassed", so "nothing is written" can be told from "the same
// value is written".
class CountingStore : public PrefsStore {
public:
    // Goes up even when the same value is stored again, so tests can tell a repeated write from no
    // write. Seeding through setInt counts too, which is why a test that seeds the store sets this
    // back to 0 afterwards.
    int writes = 0;
    // A missing key reads as 0, so getInt cannot tell an absent key from a stored 0; only all()
    // shows the difference.
    std::int32_t getInt(const std::string& key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void setInt(const std::string& key, std::int32_t value) override {
        if (key == "LevelPassed") ++writes;
        values_[key] = value;
    }
    // Clears the values but leaves the write count as it is.
    void deleteAll() override { values_.clear(); }
    std::map<std::string, std::int32_t> all() const override { return values_; }

private:
    std::map<std::string, std::int32_t> values_;
};

// Copies a duplicate controller's fields in the frame it starts in, before its object is removed.
class ControllerWatcher : public Behaviour {
public:
    // Set from the scene data through the field registered in describe, so the fixture decides
    // which controller is observed.
    Handle<LevelCotrol> watched;
    // Both stay empty until the copy is made. A filled sceneIndex also marks the copy as done, and
    // the test checks it before reading either value.
    std::optional<Value> sceneIndex, levelPassed;
    bool watchedWasInstance = false;

    static void describe(ClassBuilder<ControllerWatcher>& c) {
        c.field("watched", &ControllerWatcher::watched);
    }
    void update() override {
        // Copies once: after the first successful read the values are frozen, and a handle that is
        // none is never dereferenced. The copy has to happen while the duplicate still exists,
        // because the test finds it gone after the same frame.
        if (sceneIndex || watched.isNone()) return;
        sceneIndex = watched->classInfo().field("sceneIndex")->get(*watched);
        levelPassed = watched->classInfo().field("levelPassed")->get(*watched);
        // Recorded as a bool at the moment of the copy, since the handle cannot be compared
        // usefully once the watched object has been removed.
        watchedWasInstance = LevelCotrol::instance == watched;
    }
};

using test::readFile;

std::string winLevelJson() { return readFile(test::fixturePath("flow/win_level.json")); }

// A private field as the registry shows it.
std::int32_t intField(const Behaviour& b, const char* name) {
    // Goes through the class registry because the fields are private. The name must match the
    // registered one, for example "sceneIndex".
    const FieldInfo* f = b.classInfo().field(name);
    // Throws with the field's name instead of dereferencing null, so a renamed field fails the
    // test with a readable message. std::get throws as well if the field does not hold a 32-bit
    // integer.
    if (!f) throw std::runtime_error(std::string("no field ") + name);
    return std::get<std::int32_t>(f->get(b));
}

// The shipped menu at 0 and the win level at 1 to 3.
void startFlow(test::TestEngine& t, int buildIndex) {
    SceneListDef list;
    // The scene paths below are relative to the source tree, so the list does not depend on the
    // directory the tests run from.
    list.folder = BARRAGE_SOURCE_DIR;
    // Indices 1 to 3 hold the same fixture, so tests tell these levels apart by active build index
    // and not by content. Index 4 and up are outside the list, which the Continue case with 9
    // relies on.
    list.scenes = {"assets/scenes/menu.json", "tests/fixtures/flow/win_level.json",
                   "tests/fixtures/flow/win_level.json", "tests/fixtures/flow/win_level.json"};
    t.engine().setSceneList(list);
    std::string error;
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // keeps running.
    ASSERT_TRUE(t.engine().startScene(buildIndex, error)) << error;
}

void click(test::TestEngine& t, const std::string& path) { t.click(path); }

// Test cases print by name in reports.
template <class Case>
requires requires(const Case& c) { c.name; }
// GoogleTest finds this overload by argument-dependent lookup. The constraint limits it to types
// with a name member, so other parameter types keep their default printing.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The runner of the win level reaches the goal well within this.
constexpr int kFramesToWin = 40;

bool panelShown(test::TestEngine& t) { return t.object("Canvas/WinPanel").activeSelf(); }

// --- Level-select menu ---------------------------------------------------------------------------

struct UnlockCase {
    const char* name;
    // nullopt leaves the key out of the store altogether, which is a separate case from a stored 0
    // although both must give the same menu.
    std::optional<std::int32_t> stored;
    int levelsOn;  // level buttons on, from level 2 up
    bool continueOn;
    int marked;  // levels shown as won, from level 1 up (-1: every shipped level)
};

class MenuUnlock : public testing::TestWithParam<UnlockCase> {};

TEST_P(MenuUnlock, OpensLevelsUpToTheOneAfterTheHighestCompleted) {
    const UnlockCase& c = GetParam();
    test::TestEngine t;
    // Must come before startFlow: the menu takes its own copy of the value when it starts, and the
    // levelPassed check below reads that copy.
    if (c.stored) t.engine().prefs().setInt("LevelPassed", *c.stored);
    startFlow(t, 0);
    t.frames(1);
    ControlMenu& menu = t.part<ControlMenu>("Canvas");
    for (std::size_t i = 0; i < ControlMenu::kLevelButtons.size(); ++i) {
        // The table holds pointers to members, so entry i is looked up on this menu instance.
        // Entry 0 is level 2, hence the i + 2 in the messages.
        const Button& b = *(menu.*ControlMenu::kLevelButtons[i].member);
        // With 2 stored, levelsOn is 2: entries 0 and 1, levels 2 and 3, are on, and entry 2,
        // level 4, is off.
        EXPECT_EQ(b.interactable(), int(i) < c.levelsOn) << "level " << i + 2;
    }
    EXPECT_EQ(menu.ContinueButton->interactable(), c.continueOn);
    EXPECT_EQ(intField(menu, "levelPassed"), c.stored.value_or(0));
    EXPECT_TRUE(t.part<Button>("Canvas/Main/Level 1").interactable());  // not the menu's to drive
    // Won levels are marked, level 1 included, as far as the shown buttons go.
    const int marked = c.marked < 0 ? test::shippedLevelCount() : c.marked;
    EXPECT_EQ(t.part<Button>("Canvas/Main/Level 1").marked(), marked >= 1);
    for (std::size_t i = 0; i < ControlMenu::kLevelButtons.size(); ++i) {
        const Button& b = *(menu.*ControlMenu::kLevelButtons[i].member);
        // Marks stop one level before the open buttons do. With 2 stored, level 2 gives 2 <= 2 and
        // is marked, while level 3 is open but gives 3 <= 2 and is not.
        EXPECT_EQ(b.marked(), int(i) + 2 <= marked) << "level " << i + 2;
    }
}

// The values sit on both sides of the accepted range: 1 and 74 open levels, while 0, -1 and 75
// open none and leave Continue off. A value that is too large is therefore treated like no
// progress, not cut down to the highest level.
INSTANTIATE_TEST_SUITE_P(
    StoredLevelPassed, MenuUnlock,
    testing::Values(UnlockCase{"missing", std::nullopt, 0, false, 0}, UnlockCase{"zero", 0, 0, false, 0},
                    UnlockCase{"one", 1, 1, true, 1}, UnlockCase{"two", 2, 2, true, 2},
                    UnlockCase{"thirtySeven", 37, 37, true, 37}, UnlockCase{"seventyFour", 74, 74, true, -1},
                    UnlockCase{"seventyFive", 75, 0, false, 0}, UnlockCase{"minusOne", -1, 0, false, 0}),
    [](const testing::TestParamInfo<UnlockCase>& instance) { return std::string(instance.param.name); });

// Holds edges, not a size. The dump gives x, y, width and height, so the far edges are computed
// when a rect is stored.
struct ScreenRect {
    float x0, y0, x1, y1;
};

TEST(ShippedMenu, WiresEveryLevelButtonToItsOwnLevelOnAScreenWhereNothingOverlaps) {
    test::TestEngine t;
    startFlow(t, 0);
    ControlMenu& menu = t.part<ControlMenu>("Canvas");
    for (std::size_t i = 0; i < ControlMenu::kLevelButtons.size(); ++i) {
        const int level = int(i) + 2;
        Handle<Button> field = menu.*ControlMenu::kLevelButtons[i].member;
        // An ASSERT, because the lines after it dereference the handle; the name tells which table
        // entry is not wired.
        ASSERT_FALSE(field.isNone()) << ControlMenu::kLevelButtons[i].name;
        char name[24];
        // Object names are padded to two digits and the visible text is not: level 2 is the object
        // "Level 02" with the text "Level 2".
        std::snprintf(name, sizeof name, "Level %02d", level);
        EXPECT_EQ(field->gameObject()->name(), name);
        // Compared before a frame has run. After the first frame the text also carries the par
        // line, and the best time if there is one, so this exact match would fail if it were moved
        // below t.frames(1).
        EXPECT_EQ(field->text(), "Level " + std::to_string(level));
        ASSERT_TRUE(field->onClick());
        EXPECT_EQ(field->onClick()->operation->name, "levelToLoad");
        // The argument is the level number itself, which serves as the build index to load.
        EXPECT_EQ(field->onClick()->arg, Value(std::int32_t(level)));
    }
    EXPECT_EQ(menu.ContinueButton->gameObject()->name(), "Continue");
    EXPECT_EQ(menu.ContinueButton->onClick()->operation->name, "ContGame");
    EXPECT_EQ(t.part<Label>("Canvas/Header/Title").text(), "Barrage");
    // Where the engine places what is shown on the reference screen: inside it, at least 48 px a
    // side for controls, and nothing drawn over anything else.
    t.frames(1);
    DumpOptions options;
    options.withRects = true;
    options.windowWidth = 1280;
    options.windowHeight = 720;
    options.minButtonPx = 48;
    const nlohmann::json dump = nlohmann::json::parse(t.engine().dump(options));
    std::vector<std::pair<std::string, ScreenRect>> rects;
    int levelButtons = 0;
    for (const auto& o : dump["objects"]) {
        const std::string path = o["path"];
        // rfind with position 0 tests for a prefix. Inactive objects, objects without a rect and
        // anything outside the canvas take no part in the layout checks.
        if (!o["active"] || !o.contains("rect") || path.rfind("Canvas/", 0) != 0) continue;
        // In the dump, the presence of the "interactable" key is what tells a control from a label
        // or a panel; its value does not matter here, so buttons that are off are measured too.
        const bool button = o.contains("interactable");
        if (!button && o.value("text", std::string()).empty()) continue;  // panels are backdrops
        const auto& r = o["rect"];
        // Turns x, y, width and height into edges: a rect of 10, 20, 100, 50 becomes 10, 20, 110,
        // 70.
        ScreenRect sr{r[0], r[1], float(r[0]) + float(r[2]), float(r[1]) + float(r[3])};
        if (button) {
            EXPECT_GE(std::min(float(r[2]), float(r[3])), 48) << path;
            // Adds 1 when the path starts with the level group. Level 1 sits under Canvas/Main and
            // is not counted, which explains the minus one in the check after the loop.
            levelButtons += path.rfind("Canvas/Levels/", 0) == 0;
        }
        rects.push_back({path, sr});
    }
    // The levels of the list have their buttons shown (level 1 among the six main buttons, with
    // the title); the rest of the 74 are kept out of view.
    EXPECT_EQ(levelButtons, test::shippedLevelCount() - 1);
    // Six main buttons and one title besides the level buttons. A new visible label or control on
    // the menu changes this sum and has to be added here.
    EXPECT_EQ(rects.size(), std::size_t(levelButtons) + 6u + 1u);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const ScreenRect& a = rects[i].second;
        EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= 1280 && a.y1 <= 720) << rects[i].first << " is off";
        // Starting at i + 1 compares each pair once and never a rect with itself.
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            const ScreenRect& b = rects[j].second;
            // The comparisons are strict, so rects that only share an edge do not overlap: with a
            // from 0 to 100 and b from 100 to 200, b.x0 < a.x1 is 100 < 100, which is false.
            bool overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
            EXPECT_FALSE(overlap) << rects[i].first << " overlaps " << rects[j].first;
        }
    }
}

TEST(ShippedMenu, ResetTurnsEverythingOffAtOnceAndTheNextStartShowsTheEmptyStore) {
    test::TestEngine t;
    t.engine().prefs().setInt("LevelPassed", 5);
    t.engine().prefs().setInt("SavedScane", 3);
    startFlow(t, 0);
    t.frames(1);
    // With 5 stored, level 6 is the highest open level, so its button is the one that shows
    // whether progress was kept or lost.
    ASSERT_TRUE(t.part<Button>("Canvas/Levels/Level 06").interactable());
    // It asks first: Cancel (or Escape) closes the question and keeps everything.
    const std::string confirm = "Canvas/Confirm reset";
    ASSERT_FALSE(t.object(confirm).activeSelf());
    for (const char* answer : {"cancel", "escape"}) {
        SCOPED_TRACE(answer);
        click(t, "Canvas/Main/Reset progress");
        ASSERT_TRUE(t.object(confirm).activeSelf());
        // Converted to std::string because comparing two const char pointers would compare
        // addresses, not text.
        if (std::string(answer) == "cancel") {
            click(t, confirm + "/Cancel");
        } else {
            // Escape is given as input to a single frame, and the question must already be closed
            // when that frame ends.
            FrameInput press;
            press.tapKey(Key::Escape);
            t.frame(press);
        }
        EXPECT_FALSE(t.object(confirm).activeSelf());
        EXPECT_EQ(t.engine().prefs().getInt("LevelPassed"), 5);
        EXPECT_TRUE(t.part<Button>("Canvas/Levels/Level 06").interactable());
    }
    click(t, "Canvas/Main/Reset progress");
    click(t, confirm + "/Reset");
    EXPECT_FALSE(t.object(confirm).activeSelf());
    ControlMenu& menu = t.part<ControlMenu>("Canvas");
    for (const auto& f : ControlMenu::kLevelButtons) EXPECT_FALSE((menu.*f.member)->interactable()) << f.name;
    EXPECT_FALSE(menu.ContinueButton->interactable());
    // The whole store is emptied, so the saved level "SavedScane" goes together with
    // "LevelPassed".
    EXPECT_TRUE(t.engine().prefs().all().empty());
    EXPECT_EQ(intField(menu, "levelPassed"), 5);  // the menu's own copy stays

    std::string error;
    // Starting the menu again makes it read the store anew, which shows that the reset reached the
    // store and not just the buttons on screen.
    ASSERT_TRUE(t.engine().startScene(0, error)) << error;
    t.frames(1);
    EXPECT_FALSE(t.part<Button>("Canvas/Levels/Level 02").interactable());
    EXPECT_FALSE(t.part<Button>("Canvas/Main/Continue").interactable());
}

// Each level button says under its name the level's best time, a star for its medal and its par,
// and a reset takes the times and stars off at once.
TEST(ShippedMenu, LevelButtonsShowBestTimeMedalAndParUntilAReset) {
    struct Case {
        const char* button;
        int level;
        Stored stored;
        const char* lines;  // under the name; "PAR" stands for the level's par
    };
    // Each case uses the keys of its own level, so all of them can share one store and one menu.
    // Level 2 has nothing stored and must show its par alone.
    const Case cases[] = {
        {"Canvas/Levels/Level 02", 2, {}, "\npar PAR"},
        {"Canvas/Levels/Level 03",
         3,
         {{"BestTime.3", 8533}, {"NoHitMedal.3", 1}},
         "\n8.53 s \xE2\x98\x85\npar PAR"},
        {"Canvas/Levels/Level 04", 4, {{"BestTime.4", 61000}}, "\n61.00 s\npar PAR"},
        // A medal whose time is not there (another copy's reset raced it): the star still shows.
        {"Canvas/Levels/Level 05", 5, {{"NoHitMedal.5", 1}}, "\n- \xE2\x98\x85\npar PAR"},
        {"Canvas/Main/Level 1",
         1,
         {{"BestTime.1", 3700}, {"NoHitMedal.1", 1}},
         "\n3.70 s \xE2\x98\x85\npar PAR"},
    };
    test::TestEngine t;
    t.engine().prefs().setInt("LevelPassed", 5);
    for (const Case& c : cases)
        for (const auto& [k, v] : c.stored) t.engine().prefs().setInt(k, v);
    startFlow(t, 0);
    t.frames(1);
    // Builds the whole button text. For level 3 before the reset that is "Level 3", then "8.53 s"
    // with the star, then the par; after the reset only the name and the par line remain.
    auto expected = [&](const Case& c, bool afterReset) {
        // Read from the button's own LevelMark, so the test does not repeat par values that may be
        // tuned in the scene.
        const std::int32_t par = t.part<LevelMark>(c.button).par;
        EXPECT_GT(par, 0) << c.button;
        std::string lines = afterReset ? "\npar PAR" : c.lines;
        // The search is case-sensitive: it skips the word "par" and hits the placeholder "PAR".
        // Each expected text must contain the placeholder, because replace throws when find
        // returns npos.
        lines.replace(lines.find("PAR"), 3, secondsText(par));
        return "Level " + std::to_string(c.level) + lines;
    };
    for (const Case& c : cases) EXPECT_EQ(t.part<Button>(c.button).text(), expected(c, false)) << c.button;
    // Calls the operation directly and so skips the confirmation question, which the reset test
    // covers.
    t.part<ControlMenu>("Canvas").resetPlayerPrefs();
    t.frames(1);
    for (const Case& c : cases) EXPECT_EQ(t.part<Button>(c.button).text(), expected(c, true)) << c.button;
}

TEST(ShippedMenu, QuitButtonEndsTheApplication) {
    test::TestEngine t;
    startFlow(t, 0);
    t.frames(1);
    ASSERT_FALSE(t.engine().quitRequested());
    click(t, "Canvas/Main/Quit");
    EXPECT_TRUE(t.engine().quitRequested());
}

TEST(ControlMenuFailures, AnUnsetButtonStopsStartAndResetAtThatButton) {
    test::TestEngine t;
    // With 3 stored, a complete start would open levels 2 to 4. Finding them off shows that the
    // start turned buttons off first and stopped at the unset one before it opened any.
    t.engine().prefs().setInt("LevelPassed", 3);
    t.loadSceneText(readFile(test::fixturePath("flow/menu_unset_button.json")), 0);
    t.frames(1);
    // Level 5 has no button: the ones before it were turned off, level 6 keeps its scene-data flag,
    // and nothing was turned back on.
    for (const char* path : {"Canvas/Continue", "Canvas/Level 02", "Canvas/Level 03", "Canvas/Level 04"})
        EXPECT_FALSE(t.part<Button>(path).interactable()) << path;
    EXPECT_TRUE(t.part<Button>("Canvas/Level 06").interactable());
    EXPECT_TRUE(t.logContains("ControlMenu.start: level05Button is none"));

    // Turned on by hand so that the reset has something visible to turn off; otherwise the check
    // after the click would pass even if the reset did nothing.
    t.part<Button>("Canvas/Level 02").setInteractable(true);
    click(t, "Canvas/Reset progress");
    EXPECT_FALSE(t.part<Button>("Canvas/Level 02").interactable());
    EXPECT_TRUE(t.part<Button>("Canvas/Level 06").interactable());
    // The reset turns the buttons off before it clears the store, so stopping at the unset button
    // leaves the saved progress whole.
    EXPECT_EQ(t.engine().prefs().getInt("LevelPassed"), 3);  // the store was not reset
    EXPECT_TRUE(t.logContains("ControlMenu.resetPlayerPrefs: level05Button is none"));
}

// --- Level controller and win panel --------------------------------------------------------------

struct WinCase {
    const char* name;
    int buildIndex;
    std::optional<std::int32_t> stored;
    std::int32_t after;
    // Kept apart from the final value, because in the replay case 4 stays 4 whether or not it is
    // written again.
    bool writes;
};

class WinRecording : public testing::TestWithParam<WinCase> {};

TEST_P(WinRecording, WritesTheLevelOnlyWhenTheStoredValueIsSmallerAndNeverInTheLastLevel) {
    const WinCase& c = GetParam();
    auto store = std::make_unique<CountingStore>();
    // The reference is taken before the store is moved into the engine. The engine then owns the
    // store, so s may be used only while t is alive.
    CountingStore& s = *store;
    if (c.stored) s.setInt("LevelPassed", *c.stored);
    // Forgets the seeding write, so the count covers the win alone.
    s.writes = 0;
    test::TestEngine t({}, std::move(store));
    // The fixture is loaded straight under the wanted build index, so high indices such as 65 and
    // 66 need no scene list of that length.
    t.loadSceneText(winLevelJson(), c.buildIndex);
    t.frames(kFramesToWin);
    EXPECT_EQ(s.getInt("LevelPassed"), c.after);
    EXPECT_EQ(s.writes, c.writes ? 1 : 0);
    LevelCotrol& controller = t.part<LevelCotrol>("Controller");
    EXPECT_EQ(intField(controller, "sceneIndex"), c.buildIndex);
    // The controller keeps the value it read when the level began; the win changes the store but
    // not this copy.
    EXPECT_EQ(intField(controller, "levelPassed"), c.stored.value_or(0));
    // The panel shows and the level freezes whatever was recorded.
    EXPECT_TRUE(panelShown(t));
    EXPECT_EQ(Time::scale(), 0);
    EXPECT_TRUE(YouWinText::YWG);
    EXPECT_EQ(s.getInt("SavedScane"), 0);
}

// A win writes when the stored value is below the build index and the index is not 65. So 3 stored
// in level 4 writes 4, and 4 stored in level 4 writes nothing. Index 65 writes nothing even with
// an empty store, while 66 writes again, so the exception is that one index and not an upper
// bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinRecording,
    testing::Values(WinCase{"firstWinEmptyStore", 1, std::nullopt, 1, true},
                    WinCase{"higherLevelStored", 3, 5, 5, false}, WinCase{"replay", 4, 4, 4, false},
                    WinCase{"nextLevel", 4, 3, 4, true}, WinCase{"negativeStored", 2, -3, 2, true},
                    WinCase{"lastLevel", 65, 10, 10, false},
                    WinCase{"lastLevelEmptyStore", 65, std::nullopt, 0, false},
                    WinCase{"pastTheLastLevel", 66, 64, 66, true}),
    [](const testing::TestParamInfo<WinCase>& instance) { return std::string(instance.param.name); });

TEST(WinPanel, EveryGoalEntryRecordsAndTogglesThePanelOtherTagsChangeNothing) {
    auto store = std::make_unique<CountingStore>();
    CountingStore& s = *store;
    test::TestEngine t({}, std::move(store));
    t.loadSceneText(winLevelJson(), 2);
    t.frames(kFramesToWin);
    ASSERT_TRUE(panelShown(t));
    ASSERT_EQ(s.writes, 1);
    YouWinText& w = t.part<YouWinText>("Runner");
    Handle<GameObject> goal = t.find("Goal");

    // The entries are made by calling the handler directly, so each happens exactly once and does
    // not depend on the runner moving in the frozen level.
    w.onTriggerEnter(t.find("Controller"));  // untagged
    EXPECT_EQ(s.writes, 1);
    EXPECT_TRUE(panelShown(t));

    // The hiding entry asks to record too, against the value read when the level began; the store
    // already holds that level, so nothing is written again.
    w.onTriggerEnter(goal);
    // The counting store would count a write of an equal value too, so a count still at 1 means no
    // second write reached it.
    EXPECT_EQ(s.writes, 1);
    EXPECT_FALSE(panelShown(t));
    EXPECT_EQ(Time::scale(), 1);
    EXPECT_FALSE(YouWinText::YWG);

    w.onTriggerEnter(goal);
    EXPECT_EQ(s.writes, 1);
    EXPECT_TRUE(panelShown(t));
    EXPECT_EQ(Time::scale(), 0);
    EXPECT_TRUE(YouWinText::YWG);
    EXPECT_EQ(s.getInt("LevelPassed"), 2);
    t.frames(3);
    EXPECT_EQ(t.engine().activeBuildIndex(), 2);  // the controller never changes the scene
}

struct WinFailureCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the case list capture nothing.
    void (*breakScene)(test::TestEngine&);
    // Shows how far the win got before it stopped: 0 when not even the recording was possible, 1
    // when the level was recorded and the panel was what failed.
    int writes;
    const char* logged;
};

class WinFailures : public testing::TestWithParam<WinFailureCase> {};

TEST_P(WinFailures, StopAtTheMissingReferenceKeepingEarlierSteps) {
    const WinFailureCase& c = GetParam();
    auto store = std::make_unique<CountingStore>();
    CountingStore& s = *store;
    test::TestEngine t({}, std::move(store));
    t.loadSceneText(winLevelJson(), 2);
    // Two frames let the scene start normally, so the reference is taken away from a running level
    // before the runner reaches the goal.
    t.frames(2);
    c.breakScene(t);
    t.frames(kFramesToWin);
    EXPECT_EQ(s.writes, c.writes);
    EXPECT_FALSE(panelShown(t));
    // The time scale and the flag belong to the steps after the missing reference. A failed win
    // must leave the level running and not freeze it with no panel on screen.
    EXPECT_EQ(Time::scale(), 1);
    EXPECT_FALSE(YouWinText::YWG);
    EXPECT_TRUE(t.logContains(c.logged));
}

// Destroying the controller stops the handler before anything is recorded. Emptying GWY leaves the
// recording intact, since it runs before the panel is touched.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinFailures,
    testing::Values(WinFailureCase{"noController",
                                   [](test::TestEngine& e) { Objects::destroy(e.find("Controller")); }, 0,
                                   "YouWinText.onTriggerEnter: LevelCotrol.instance is none"},
                    WinFailureCase{"noPanel",
                                   [](test::TestEngine& e) { e.part<YouWinText>("Runner").GWY = {}; }, 1,
                                   "YouWinText.onTriggerEnter: GWY is none"}),
    [](const testing::TestParamInfo<WinFailureCase>& instance) { return std::string(instance.param.name); });

TEST(WinPanel, AStaleFlagIsClearedByTheNextSceneSoItsPanelShowsAtTheFirstEntry) {
    test::TestEngine t;
    startFlow(t, 1);
    t.frames(kFramesToWin);
    ASSERT_TRUE(YouWinText::YWG);
    // Leave the frozen level by a load that does not clear the flag, as the pause menu's does.
    Time::setScale(1);
    Scenes::load(2);
    t.frames(1);
    ASSERT_EQ(t.engine().activeBuildIndex(), 2);
    // The handler toggles, so a flag left true from the previous level would make the first goal
    // entry hide the panel instead of showing it.
    EXPECT_FALSE(YouWinText::YWG);
    t.frames(kFramesToWin);
    EXPECT_TRUE(panelShown(t));
    EXPECT_EQ(Time::scale(), 0);
    EXPECT_TRUE(YouWinText::YWG);
}

TEST(LevelController, TheFirstToStartRegistersASecondReadsTooAndIsRemovedThatFrame) {
    // The fixture needs one class the game does not have. The callback therefore registers the
    // game's classes itself and then adds the watcher.
    test::TestEngine t([](Registry& r) {
        game::registerGameClasses(r);
        r.add<ControllerWatcher>("ControllerWatcher");
    });
    t.engine().prefs().setInt("LevelPassed", 4);
    t.loadSceneText(readFile(test::fixturePath("flow/two_controllers.json")), 7);
    t.frames(1);
    ControllerWatcher& watcher = t.part<ControllerWatcher>("Watcher");
    ASSERT_TRUE(watcher.sceneIndex);
    // The duplicate read both values before it was removed: 7 is the build index the scene was
    // loaded under, and 4 is the stored progress.
    EXPECT_EQ(*watcher.sceneIndex, Value(std::int32_t(7)));
    EXPECT_EQ(*watcher.levelPassed, Value(std::int32_t(4)));
    // The duplicate never took over the registration, not even for the frame it lived in.
    EXPECT_FALSE(watcher.watchedWasInstance);
    EXPECT_TRUE(t.find("Second").isNone());
    LevelCotrol& first = t.part<LevelCotrol>("First");
    EXPECT_EQ(LevelCotrol::instance.get(), &first);
    EXPECT_EQ(intField(first, "sceneIndex"), 7);
    // A second frame shows that only the duplicate was scheduled for removal.
    t.frames(1);
    EXPECT_FALSE(t.find("First").isNone());  // the registered one stays
}

// --- Best time, par and medal -------------------------------------------------------------------

// The record level with an "Enemy" volume where the runner starts, so it is hit on its way down.
std::string recordLevelJson(bool hit) {
    std::string scene = readFile(test::fixturePath("flow/record_level.json"));
    if (hit) {
        // Must match the fixture's text character for character, spaces included. If it is not
        // found, insert gets npos and throws std::out_of_range.
        const std::string goal = R"({"name": "Goal",)";
        // Inserted in front of the goal object with a trailing comma, so the object list stays
        // valid JSON. The collider is a trigger, so the runner is hit but still falls through to
        // the goal.
        scene.insert(scene.find(goal), R"({"name": "Spike", "tag": "Enemy", "position": [0, 1.2, 0],
                                          "collider": {"trigger": true}},
  )");
    }
    return scene;
}

struct RecordCase {
    const char* name;
    int buildIndex;
    // Written before the level loads. Keys of other levels may be included to show that a win
    // leaves them alone.
    Stored before;
    bool hit;
    // What the store holds after the win; kThisWin stands for the win's own time.
    Stored after;
    const char* bestLine;  // nullptr: "Best" and the win's own time
    const char* medalLine;
};

// A win's time is known only after the run, while the case table is built before it. A negative
// marker cannot be mistaken for a real time, which is checked to be above 0, and it differs from
// the -5 used as a stored value.
constexpr std::int32_t kThisWin = -1000;

class WinRecords : public testing::TestWithParam<RecordCase> {};

TEST_P(WinRecords, AWinKeepsTheBetterTimeAndAMedalOnlyWithoutAHitAndNothingInTheLastLevel) {
    const RecordCase& c = GetParam();
    test::TestEngine t;
    for (const auto& [k, v] : c.before) t.engine().prefs().setInt(k, v);
    t.loadSceneText(recordLevelJson(c.hit), c.buildIndex);
    t.frames(kFramesToWin);
    ASSERT_TRUE(panelShown(t));
    const LevelCotrol& controller = t.part<LevelCotrol>("Controller");
    ASSERT_TRUE(controller.hasWon());
    const std::int32_t time = controller.lastWinTime();
    // The runner falls onto the goal in a few frames of game time.
    EXPECT_GT(time, 0);
    // An upper bound from the frames run: 40 * 1000 / 60 is 666 ms in integer division.
    EXPECT_LT(time, kFramesToWin * 1000 / 60);
    EXPECT_EQ(controller.lastWinUnhurt(), !c.hit);

    Stored after = c.after;
    // Works on a copy of the expected store, since the case itself is const, and swaps the marker
    // for the time just measured.
    for (auto& [k, v] : after)
        if (v == kThisWin) v = time;
    // Compares the whole store, so an extra key fails as surely as a missing one. That is how the
    // hit case proves that no "NoHitMedal.2" was written.
    EXPECT_EQ(t.engine().prefs().all(), after);
    EXPECT_EQ(t.part<Label>("Canvas/WinPanel/Time").text(), "Time " + secondsText(time));
    EXPECT_EQ(t.part<Label>("Canvas/WinPanel/Best").text(),
              c.bestLine ? std::string(c.bestLine) : "Best " + secondsText(time));
    EXPECT_EQ(t.part<Label>("Canvas/WinPanel/Medal").text(), c.medalLine);
    // The fixture's par is 400 ms and the comparison is strict: 399 beats it, 400 only equals it
    // and gets the plain line.
    EXPECT_EQ(t.part<Label>("Canvas/WinPanel/Par").text(),
              time < 400 ? std::string("Par 0.40 s, beaten!") : std::string("Par 0.40 s"));
}

// Time and medal are judged separately. A slower win keeps the stored 100 ms and still earns the
// medal, and a win with a hit can set a best time without one. Index 65 stores nothing, yet its
// panel still tells whether the runner was hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinRecords,
    testing::Values(
        RecordCase{"firstWin",
                   2,
                   {},
                   false,
                   {{"LevelPassed", 2}, {"BestTime.2", kThisWin}, {"NoHitMedal.2", 1}},
                   nullptr,
                   "No-hit medal!"},
        RecordCase{"slowerWinKeepsTheBetterTime",
                   2,
                   {{"LevelPassed", 5}, {"BestTime.2", 100}},
                   false,
                   {{"LevelPassed", 5}, {"BestTime.2", 100}, {"NoHitMedal.2", 1}},
                   "Best 0.10 s",
                   "No-hit medal!"},
        RecordCase{"fasterWinLowersIt",
                   3,
                   {{"LevelPassed", 3}, {"BestTime.3", 600000}},
                   false,
                   {{"LevelPassed", 3}, {"BestTime.3", kThisWin}, {"NoHitMedal.3", 1}},
                   nullptr,
                   "No-hit medal!"},
        // 0 or less stored is no time, whatever put it there.
        RecordCase{"noTimeStored",
                   2,
                   {{"BestTime.2", 0}, {"BestTime.3", -5}},
                   false,
                   {{"LevelPassed", 2}, {"BestTime.2", kThisWin}, {"BestTime.3", -5}, {"NoHitMedal.2", 1}},
                   nullptr,
                   "No-hit medal!"},
        RecordCase{"hitWinsNoMedal",
                   2,
                   {},
                   true,
                   {{"LevelPassed", 2}, {"BestTime.2", kThisWin}},
                   nullptr,
                   "No medal: you were hit"},
        RecordCase{"aHitKeepsAnEarlierMedal",
                   2,
                   {{"LevelPassed", 2}, {"NoHitMedal.2", 1}, {"BestTime.2", 50}},
                   true,
                   {{"LevelPassed", 2}, {"NoHitMedal.2", 1}, {"BestTime.2", 50}},
                   "Best 0.05 s",
                   "No-hit medal from an earlier win"},
        RecordCase{"lastLevelRecordsNothing",
                   65,
                   {{"LevelPassed", 10}},
                   false,
                   {{"LevelPassed", 10}},
                   "Best: not kept here",
                   "Won without a hit"},
        RecordCase{"lastLevelHit", 65, {}, true, {}, "Best: not kept here", "No medal: you were hit"},
        RecordCase{"pastTheLastLevel",
                   66,
                   {{"LevelPassed", 64}},
                   false,
                   {{"LevelPassed", 66}, {"BestTime.66", kThisWin}, {"NoHitMedal.66", 1}},
                   nullptr,
                   "No-hit medal!"}),
    [](const testing::TestParamInfo<RecordCase>& instance) { return std::string(instance.param.name); });

TEST(WinRecords, SecondsAreShownInHundredthsRounded) {
    // Values of 0 or less mean no time and show a dash. Halves round up, so 4 ms gives 0.00 and 5
    // ms gives 0.01, and 59999 carries into 60.00. The last value is the largest 32-bit integer,
    // where adding 5 before dividing would overflow in 32 bits.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "-"},         {-20, "-"},       {4, "0.00 s"},      {5, "0.01 s"},
        {8533, "8.53 s"}, {8535, "8.54 s"}, {59999, "60.00 s"}, {2147483647, "2147483.65 s"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(secondsText(ms), text) << ms;
}

// A win's keys are one write: while the store cannot take it, all of them wait together, and the run
// holds them meanwhile.
TEST(WinRecords, AWinTheStoreCannotTakeWaitsWhole) {
    auto store = MemoryPrefsStore::unwritable({}, "held for the test", PrefsFailure::HeldByAnotherCopy);
    test::TestEngine t({}, std::move(store));
    t.loadSceneText(recordLevelJson(false), 4);
    t.frames(kFramesToWin);
    ASSERT_TRUE(panelShown(t));
    const std::int32_t time = t.part<LevelCotrol>("Controller").lastWinTime();
    // Listed in alphabetical order. All three keys of the win must be pending; a shorter list
    // would mean that part of the win was handled separately.
    EXPECT_EQ(t.engine().saves().unsavedKeys(),
              (std::vector<std::string>{"BestTime.4", "LevelPassed", "NoHitMedal.4"}));
    // The run holds the win all the same, and the panel says so.
    EXPECT_EQ(Prefs::getInt("BestTime.4"), time);
    EXPECT_EQ(t.part<Label>("Canvas/WinPanel/Best").text(), "Best " + secondsText(time));
}

// --- Menu-scene buttons and the bonus counter ----------------------------------------------------

struct ContinueCase {
    const char* name;
    std::optional<std::int32_t> saved;
    // 0 is the menu itself, meaning the click loaded nothing. The index alone cannot tell this
    // from a reload of the menu, so the test also checks that the old component is still alive.
    int loads;  // build index after the click
    const char* logged;
};

class ContinueButton : public testing::TestWithParam<ContinueCase> {};

TEST_P(ContinueButton, LoadsTheSavedLevelEveryTimeAndNothingWhenNoneIsSaved) {
    const ContinueCase& c = GetParam();
    test::TestEngine t;
    t.engine().prefs().setInt("LevelPassed", 1);  // Continue is on
    if (c.saved) t.engine().prefs().setInt("SavedScane", *c.saved);
    startFlow(t, 0);
    t.frames(1);
    // The second visit shows that using Continue does not use up the saved level.
    for (int visit = 0; visit < 2; ++visit) {
        // Taken before the click, because a reload would destroy this component and the handle
        // would then report it as not alive.
        Handle<Continue> cont = t.object("Canvas/Main/Continue").getComponent<Continue>();
        click(t, "Canvas/Main/Continue");
        EXPECT_EQ(t.engine().activeBuildIndex(), c.loads) << "visit " << visit;
        if (c.loads == 0) {
            ASSERT_TRUE(cont.alive()) << "the menu was loaded again";
            // Shows that the click did read the store: with 9 saved, the component holds 9
            // although no such scene could be loaded.
            EXPECT_EQ(intField(*cont, "Cont"), c.saved.value_or(0));
        }
        std::string error;
        ASSERT_TRUE(t.engine().startScene(0, error)) << error;
        t.frames(1);
    }
    EXPECT_EQ(t.engine().prefs().getInt("SavedScane"), c.saved.value_or(0));  // left in the store
    // Tests the first character, so an empty string means the case expects no particular log line.
    if (*c.logged) {
        EXPECT_TRUE(t.logContains(c.logged));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ContinueButton,
                         testing::Values(ContinueCase{"emptyStore", std::nullopt, 0, ""},
                                         ContinueCase{"savedLevel", 3, 3, ""},
                                         ContinueCase{"notInTheList", 9, 0, "no scene with build index 9"}),
                         [](const testing::TestParamInfo<ContinueCase>& instance) {
                             return std::string(instance.param.name);
                         });

struct LoadCase {
    const char* name;
    int from;
    bool winFirst;
    const char* control;
    int to;
    std::int32_t bonusAfter;
    // When set, control is ignored. The default lets the cases that click leave it out.
    void (*call)(test::TestEngine&) = nullptr;  // instead of a click: operations no menu control binds
};

class SceneLoads : public testing::TestWithParam<LoadCase> {};

TEST_P(SceneLoads, MenuLoadsCarryTheBonusLevelExitsClearItAndAllLeaveTimeRunning) {
    const LoadCase& c = GetParam();
    test::TestEngine t;
    t.engine().prefs().setInt("LevelPassed", 2);
    t.engine().prefs().setInt("SavedScane", 3);
    startFlow(t, c.from);
    t.frames(c.winFirst ? kFramesToWin : 1);
    if (c.winFirst) {
        // Without a frozen level to start from, the later check for a time scale of 1 would prove
        // nothing.
        ASSERT_EQ(Time::scale(), 0);
    }
    // Set only after the starting scene has run its frames, so the value is certain to be 5 when
    // the load is triggered.
    Movement::add = 5;
    if (c.call) {
        c.call(t);
        // A direct call happens outside a frame, so one more frame is run to let the requested
        // load take place.
        t.frames(1);
    } else {
        click(t, c.control);
    }
    EXPECT_EQ(t.engine().activeBuildIndex(), c.to);
    EXPECT_EQ(Movement::add, c.bonusAfter);
    EXPECT_EQ(Time::scale(), 1);
    if (c.to > 0) {  // a fresh copy of the level
        // Restarting level 2 from level 2 leaves the build index unchanged, so the runner back at
        // its starting height and the closed panel are what prove a reload.
        EXPECT_FLOAT_EQ(t.object("Runner").position().y, 1.2f);
        EXPECT_FALSE(panelShown(t));
    }
}

// Loads from the menu keep the bonus at 5, while Next, Main menu and Restart set it to 0. Restart
// is tried both from the frozen win and in a running level, as it must leave time running in
// either case.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLoads,
    testing::Values(LoadCase{"playGame", 0, false, "Canvas/Main/Play", 1, 5},
                    LoadCase{"levelButton", 0, false, "Canvas/Levels/Level 02", 2, 5},
                    LoadCase{"levelOneButton", 0, false, "Canvas/Main/Level 1", 1, 5},
                    LoadCase{"contGame", 0, false, "Canvas/Main/Continue", 3, 5},
                    LoadCase{"level2", 0, false, "", 2, 5,
                             [](test::TestEngine& e) { e.part<Play>("Canvas/Main/Play").Level2(); }},
                    LoadCase{"level3", 0, false, "", 3, 5,
                             [](test::TestEngine& e) { e.part<Play>("Canvas/Main/Play").Level3(); }},
                    LoadCase{"next", 2, true, "Canvas/WinPanel/Next", 3, 0},
                    LoadCase{"quit", 2, true, "Canvas/WinPanel/Main menu", 0, 0},
                    LoadCase{"reestartWhileFrozen", 2, true, "Canvas/Restart", 2, 0},
                    LoadCase{"reestartRunning", 3, false, "Canvas/Restart", 3, 0}),
    [](const testing::TestParamInfo<LoadCase>& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace barrage
