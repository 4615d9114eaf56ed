// The helicopter through real physics and the real frame: "Help" entries take its health, and its
// death toggles its panel and the game time scale through the class-wide flag.
#include <gtest/gtest.h>

#include <string>

#include "game/hazards/helocpter.h"
#include "tests/support/test_support.h"

namespace barrage {

using game::Helocpter;
namespace {

// Six decimals are written and the sign is kept: 0.5 becomes 0.500000 and -0.0f becomes -0.000000,
// so the negative zero case reaches the scene text as such.
std::string num(float v) { return std::to_string(v); }

// A helicopter: a trigger volume high up, with the panel it toggles.
std::string helicopter(const std::string& name, const std::string& panel, float health = 3, float x = 0) {
    // An empty panel name leaves the gg key out altogether, which is how a test gets an unset
    // reference. At x 8 a second helicopter spans 6.5 to 9.5, clear of the first one's -1.5 to
    // 1.5.
    return R"({"name": ")" + name + R"(", "position": [)" + num(x) +
           R"(, 5, 0], "scale": [3, 1, 2], "shape": "box", "collider": {"trigger": true},
   "behaviours": [{"type": "Helocpter", "HleathEnemy": )" +
           num(health) + (panel.empty() ? std::string() : R"(, "gg": "@)" + panel + "\"") + "}]}";
}

std::string panel(const std::string& id, bool active = false) {
    // The id doubles as the name, so the same word serves the "@" reference in the scene and the
    // object lookup in the test.
    return R"({"name": ")" + id + R"(", "id": ")" + id + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "ui": {"type": "panel"}})";
}

// A "Help" ball without gravity; `overlapping` starts it inside the helicopter, otherwise it waits
// off to the side for the test to move it in.
std::string helpBall(int n, bool overlapping, const char* tag = "Help") {
    // Overlapping balls 0 to 3 sit at x -1, -0.5, 0 and 0.5 at the helicopter's height. Being 0.4
    // wide, they leave gaps of 0.1 and do not push each other. Waiting balls 1 to 3 sit at x 12,
    // 14 and 16 on height 0.
    return R"({"name": "Ball )" + std::to_string(n) + R"(", "tag": ")" + tag + R"(", "position": [)" +
           (overlapping ? num(-1 + 0.5f * float(n)) + ", 5" : num(10 + 2 * n) + ", 0") +
           R"(, 0], "scale": [0.4, 0.4, 0.4], "shape": "sphere", "collider": {},
   "body": {"mass": 0.1, "gravity": false}})";
}

std::string scene(const std::string& objects) {
    return R"({"format": 1, "name": "helicopter", "objects": [)" + objects + "]}";
}

std::size_t linesStarting(const test::TestEngine& t, const std::string& prefix) {
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test; each match adds 1.
    std::size_t n = 0;
    for (const LogLine& l : t.logLines()) n += l.text.rfind(prefix, 0) == 0;
    return n;
}

std::string lastLineStarting(const test::TestEngine& t, const std::string& prefix) {
    // Stays empty when no line matches, so a comparison with a real line then fails.
    std::string last;
    for (const LogLine& l : t.logLines())
        if (l.text.rfind(prefix, 0) == 0) last = l.text;
    return last;
}

TEST(Helocpter, EachHelpEntryTakesAPointAndOtherTagsNothing) {
    test::TestEngine t;
    t.loadSceneText(scene(helicopter("Helicopter", "panel") + "," + panel("panel") + "," +
                          helpBall(1, false) + "," + helpBall(2, false, "Enemy") + "," +
                          helpBall(3, false, "help")));
    t.frames(2);
    // All three are put at the helicopter's centre, after two frames outside, so each one arrives
    // as a new overlap. Only the exact tag "Help" may count, which takes health from 3 to 2.
    for (const char* ball : {"Ball 1", "Ball 2", "Ball 3"}) t.object(ball).setPosition({0, 5, 0});
    t.frames(3);
    EXPECT_FLOAT_EQ(t.part<Helocpter>("Helicopter").HleathEnemy, 2);
    EXPECT_EQ(t.logCount("Enemy Hleath2"), 1u);
    EXPECT_EQ(linesStarting(t, "Enemy Hleath"), 1u) << "tags compare as exact text";
    EXPECT_FALSE(t.find("Helicopter").isNone());
    EXPECT_FLOAT_EQ(Time::scale(), 1);
}

TEST(Helocpter, FourHelpEntriesBeforeItsNextFrameFromThreeEndAtMinusOne) {
    test::TestEngine t;
    std::string objects = helicopter("Helicopter", "panel") + "," + panel("panel");
    for (int n = 0; n < 4; ++n) objects.append(",").append(helpBall(n, true));
    t.loadSceneText(scene(objects));
    // A frame need not hold a physics step, so up to five are run, ending with the first that logs
    // an entry. Stopping there is what lets the next check prove that all four entries fell into
    // one frame.
    for (int i = 0; i < 5 && linesStarting(t, "Enemy Hleath") == 0; ++i) t.frames(1);
    EXPECT_EQ(linesStarting(t, "Enemy Hleath"), 4u) << "all four in one physics step";
    for (const char* line : {"Enemy Hleath2", "Enemy Hleath1", "Enemy Hleath0", "Enemy Hleath-1"})
        EXPECT_EQ(t.logCount(line), 1u) << line;
    EXPECT_EQ(lastLineStarting(t, "Enemy Hleath"), "Enemy Hleath-1");
    // Health runs 3, 2, 1, 0, -1 before the helicopter's own update looks at it, so the entry that
    // reaches 0 does not cut off the one after it.
    EXPECT_TRUE(t.find("Helicopter").isNone()) << "dead in the frame of the entries";
    EXPECT_TRUE(t.object("panel").activeSelf());
}

struct HealthCase {
    float health;
    bool dies;
};

class HelocpterHealth : public ::testing::TestWithParam<HealthCase> {};

TEST_P(HelocpterHealth, ZeroOrLessFromTheSceneIsFatalOnTheFirstFrame) {
    const HealthCase& c = GetParam();
    test::TestEngine t;
    t.loadSceneText(scene(helicopter("Helicopter", "panel", c.health) + "," + panel("panel")));
    t.frames(1);
    EXPECT_EQ(t.find("Helicopter").isNone(), c.dies);
    EXPECT_EQ(t.object("panel").activeSelf(), c.dies);
    EXPECT_FLOAT_EQ(Time::scale(), c.dies ? 0 : 1);
    EXPECT_EQ(Helocpter::aA, c.dies);
    EXPECT_EQ(t.logCount("s"), 1u) << "the dying frame writes its line too";
}

// Negative zero equals zero and so is fatal, while 0.5 lives, which shows that health is not cut
// to a whole number.
INSTANTIATE_TEST_SUITE_P(Table, HelocpterHealth,
                         ::testing::Values(HealthCase{0, true}, HealthCase{-0.0f, true}, HealthCase{-2, true},
                                           HealthCase{0.5f, false}, HealthCase{1, false}));

// The flag is shared by both helicopters and each death flips it. The first turns it true, showing
// panel1 and setting the scale to 0; the second turns it false, hiding panel2 and setting the
// scale to 1.
TEST(Helocpter, DeathsAlternateShowingAndHidingEachOnesOwnPanel) {
    test::TestEngine t;
    // The second panel starts shown, so hiding it is seen.
    t.loadSceneText(scene(helicopter("First", "panel1", 0) + "," + helicopter("Second", "panel2", 1, 8) +
                          "," + panel("panel1") + "," + panel("panel2", true)));
    t.frames(1);
    EXPECT_TRUE(t.find("First").isNone());
    EXPECT_TRUE(t.object("panel1").activeSelf());
    EXPECT_TRUE(t.object("panel2").activeSelf());
    EXPECT_FLOAT_EQ(Time::scale(), 0);
    EXPECT_TRUE(Helocpter::aA);

    t.frames(3);  // frozen, the other one lives on
    // Updates still run at time scale 0, so emptying the health is enough to bring this one down
    // in the next frame.
    t.part<Helocpter>("Second").HleathEnemy = 0;
    t.frames(1);
    EXPECT_TRUE(t.find("Second").isNone());
    EXPECT_TRUE(t.object("panel1").activeSelf()) << "each acts on its own panel";
    EXPECT_FALSE(t.object("panel2").activeSelf());
    EXPECT_FLOAT_EQ(Time::scale(), 1);
    EXPECT_FALSE(Helocpter::aA);
}

// The result depends on First updating before Second: the flag goes false, true, false, and the
// scale 0, then 1. In the other order panel1 would stay hidden and panel2 shown.
TEST(Helocpter, TwoDyingInOneFrameToggleTwiceAndTheSecondDecidesTheTimeScale) {
    test::TestEngine t;
    t.loadSceneText(scene(helicopter("First", "panel1", 0) + "," + helicopter("Second", "panel2", 0, 8) +
                          "," + panel("panel1") + "," + panel("panel2", true)));
    t.frames(1);
    EXPECT_TRUE(t.object("panel1").activeSelf());
    EXPECT_FALSE(t.object("panel2").activeSelf());
    EXPECT_FLOAT_EQ(Time::scale(), 1);
    EXPECT_FALSE(Helocpter::aA);
    EXPECT_EQ(t.logCount("s"), 2u);
}

struct MissingPanelCase {
    const char* name;
    bool panelDestroyed;  // otherwise gg is unset
    bool aABefore;
};

// Lets a failure message show the case's name instead of the raw bytes of the struct.
void PrintTo(const MissingPanelCase& c, std::ostream* os) { *os << c.name; }

class HelocpterMissingPanel : public ::testing::TestWithParam<MissingPanelCase> {};

TEST_P(HelocpterMissingPanel, TheToggleStopsAfterTheDestroyRequest) {
    const MissingPanelCase& c = GetParam();
    test::TestEngine t;
    t.loadSceneText(
        scene(helicopter("Helicopter", c.panelDestroyed ? "panel" : "", 1) + "," + panel("panel")));
    t.frames(1);
    // The helicopter still has 1 health here, and a living one does not touch gg, so losing the
    // panel logs nothing until the death below.
    if (c.panelDestroyed) Objects::destroy(t.find("panel"));
    Helocpter::aA = c.aABefore;
    // A toggle sets the scale to 0 or 1, so finding 0.5 afterwards proves that neither branch got
    // that far.
    Time::setScale(0.5f);
    t.frames(1);
    ASSERT_EQ(t.logCount("s"), 2u);
    t.part<Helocpter>("Helicopter").HleathEnemy = 0;
    t.frames(1);
    EXPECT_TRUE(t.find("Helicopter").isNone()) << "its destroy request comes first";
    EXPECT_FLOAT_EQ(Time::scale(), 0.5f);
    EXPECT_EQ(Helocpter::aA, c.aABefore);
    EXPECT_EQ(t.logCount("s"), 2u) << "the dying frame's line is not written";
    // The three lines are the two "s" from the living frames and the one error.
    EXPECT_EQ(t.logLines().size(), 3u) << "one error for the dying frame";
    EXPECT_TRUE(t.logContains("Helocpter.update: gg is none")) << t.logLines().back().text;
}

// Test names may hold only letters, digits and underscores, hence the underscores in the case
// names.
INSTANTIATE_TEST_SUITE_P(Table, HelocpterMissingPanel,
                         ::testing::Values(MissingPanelCase{"unset_pausing", false, false},
                                           MissingPanelCase{"unset_resuming", false, true},
                                           MissingPanelCase{"destroyed", true, false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(Helocpter, WritesSOncePerFrameForEachLivingOneAlsoWhileFrozen) {
    test::TestEngine t;
    t.loadSceneText(scene(helicopter("First", "panel") + "," + helicopter("Second", "panel", 3, 8) + "," +
                          panel("panel")));
    t.frames(5);
    EXPECT_EQ(t.logCount("s"), 10u);
    Time::setScale(0);
    t.frames(5);
    EXPECT_EQ(t.logCount("s"), 20u);
    t.part<Helocpter>("First").HleathEnemy = 0;
    t.frames(1);
    t.frames(4);
    // Two helicopters over ten frames wrote 20 lines. The dying frame adds one from each, making
    // 22, and the survivor adds one in each of the four frames after it.
    EXPECT_EQ(t.logCount("s"), 22u + 4u);
    EXPECT_FLOAT_EQ(Time::scale(), 0) << "the first death of the run shows the panel";
    EXPECT_EQ(t.logLines().size(), t.logCount("s")) << "nothing else is written";
}

// The flag belongs to the class, so it would outlive the scene. Left true, it would be flipped to
// false by the next level's first death, which would then hide the panel and let time run.
TEST(Helocpter, ASceneReplacementClearsTheFlagSoTheNextLevelsFirstDeathShowsItsPanel) {
    test::TestEngine t;
    t.loadSceneText(scene(helicopter("Helicopter", "panel", 0) + "," + panel("panel")));
    t.frames(1);
    ASSERT_TRUE(Helocpter::aA);
    // The panel's way on (the restart button) unfreezes and loads the next scene with the flag set.
    t.loadSceneText(scene(helicopter("Helicopter", "panel", 1) + "," + panel("panel")), 2);
    EXPECT_FALSE(Helocpter::aA);
    // With the scale back at 1, the 0 checked at the end can only come from the second death.
    Time::setScale(1);
    t.frames(1);
    t.part<Helocpter>("Helicopter").HleathEnemy = 0;
    t.frames(1);
    EXPECT_TRUE(t.object("panel").activeSelf());
    EXPECT_FLOAT_EQ(Time::scale(), 0);
    EXPECT_TRUE(Helocpter::aA);
}

// The helicopter that died can no longer take the button's call, so the button targets a second
// component on the panel itself. That works because Resume acts on the shared flag and time scale,
// and on the panel its own gg names.
TEST(Helocpter, APanelThatKeepsAHelicopterOfItsOwnResumesFromItsButton) {
    test::TestEngine t;
    t.loadSceneText(scene(helicopter("Helicopter", "panel", 0) + R"(,
  {"name": "Panel", "id": "panel", "active": false, "ui": {"type": "panel"},
   "behaviours": [{"type": "Helocpter", "gg": "@panel"}],
   "children": [{"name": "Fly on", "ui": {"type": "button", "text": "Fly on",
                 "onClick": {"target": "@panel", "call": "Helocpter.Resume"}}}]})"));
    // Frames beyond the first let the shown panel's own component update too. Its health is left
    // at the default, and a death there would flip the flag back and hide the panel.
    t.frames(3);
    ASSERT_TRUE(t.object("Panel").activeSelf());
    ASSERT_FLOAT_EQ(Time::scale(), 0);
    t.play("at 0 click Panel/Fly on\n");
    EXPECT_FALSE(t.object("Panel").activeSelf());
    EXPECT_FLOAT_EQ(Time::scale(), 1);
    EXPECT_FALSE(Helocpter::aA);
    EXPECT_FALSE(t.logContains("cannot run"));
}

}  // namespace
// Brought down in a shipped level, it does not just vanish: it bursts where it flew, with a boom
// of its own, and the burst plays out under its panel while the level stands frozen.
TEST(Helocpter, BroughtDownItBurstsWithABoomBeforeItsPanelAndTheBurstPlaysOutWhileFrozen) {
    test::TestEngine t;
    t.loadShipped(6);
    t.frames(2);
    const Handle<AudioSource> boom = t.object("Helicopter").getComponent<AudioSource>();
    ASSERT_FALSE(boom.isNone());
    EXPECT_EQ(boom->clip()->name(), "boom");
    EXPECT_TRUE(boom->playOnDestroy());
    RenderFrame before;
    // Taken while the helicopter is whole, as the count to compare the burst with.
    t.engine().fillRenderFrame(before);
    t.part<Helocpter>("Helicopter").HleathEnemy = 0;
    t.frames(1);
    ASSERT_FALSE(t.find("Helicopter").get()) << "gone";
    ASSERT_TRUE(t.object("HeliPanel").activeSelf());
    EXPECT_EQ(t.engine().timeScale(), 0);
    RenderFrame bursting;
    t.engine().fillRenderFrame(bursting);
    // Its five parts are gone and more pieces than that fly.
    EXPECT_GT(bursting.items.size(), before.items.size());
    // The burst has to run on time that ignores the scale, since the level's scale stays at 0
    // throughout.
    t.frames(70);  // over a second of frames, the level frozen all along
    RenderFrame after;
    t.engine().fillRenderFrame(after);
    // Both frames are taken after the death, so the rest of the level cancels out and only the
    // burst's 1 + 18 items remain. The sizes are unsigned, so a count that grew instead would wrap
    // to a huge number and fail.
    EXPECT_EQ(bursting.items.size() - after.items.size(), 19u) << "a flash and 18 pieces, now gone";
}

}  // namespace barrage
