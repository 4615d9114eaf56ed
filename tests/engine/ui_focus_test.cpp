// Keyboard and pad use of the UI: a focus the arrows move among the controls in reach, Enter
// pressing it, panels taking the focus while shown, and the arrows left to the game in a scene
// that steers with them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

// Four corners of buttons (one of them off) that each show an object of their own when clicked.
constexpr const char* kCorners = R"({"format": 1, "name": "corners", "objects": [
  {"name": "A", "ui": {"type": "button", "anchor": [0.3, 0.3], "opens": "@seenA"}},
  {"name": "B", "ui": {"type": "button", "anchor": [0.7, 0.3], "opens": "@seenB"}},
  {"name": "Off", "ui": {"type": "button", "anchor": [0.3, 0.7], "interactable": false}},
  {"name": "C", "ui": {"type": "button", "anchor": [0.7, 0.7], "opens": "@seenC"}},
  {"name": "Seen A", "id": "seenA", "active": false},
  {"name": "Seen B", "id": "seenB", "active": false},
  {"name": "Seen C", "id": "seenC", "active": false}
]})";

void tap(test::TestEngine& t, std::initializer_list<Key> keys) {
    for (Key k : keys) {
        FrameInput in;
        in.tapKey(k);
        t.frame(in);
    }
}

std::string focused(test::TestEngine& t) {
    const GameObject* o = t.engine().world().object(t.engine().uiFocus());
    return o ? t.engine().world().path(*o) : "";
}

TEST(UiFocus, ArrowsMoveAmongTheInteractableControlsAndEnterPressesTheFocusedOne) {
    struct Case {
        const char* name;
        std::initializer_list<Key> keys;
        const char* focus;
    };
    const Case cases[] = {
        {"first control", {}, "A"},
        {"right", {Key::Right}, "B"},
        {"down skips the one that is off", {Key::Down}, "C"},
        {"right then down", {Key::Right, Key::Down}, "C"},
        {"nothing further left", {Key::Left}, "A"},
        {"up from below", {Key::Down, Key::Up}, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEngine t;
        t.loadSceneText(kCorners, 0);
        t.frames(1);
        tap(t, c.keys);
        EXPECT_EQ(focused(t), c.focus);
        tap(t, {Key::Enter});
        EXPECT_TRUE(t.object(std::string("Seen ") + c.focus).activeSelf());
        for (const char* other : {"A", "B", "C"})
            if (std::string(other) != c.focus) {
                EXPECT_FALSE(t.object(std::string("Seen ") + other).activeSelf());
            }
    }
}

constexpr const char* kPanel = R"({"format": 1, "name": "panel", "objects": [
  {"name": "Behind", "ui": {"type": "button", "anchor": [0.1, 0.1], "keys": ["Space"], "opens": "@seenBehind"}},
  {"name": "Covered", "ui": {"type": "button", "anchor": [0.5, 0.5], "opens": "@seenCovered"}},
  {"name": "Dialog", "ui": {"type": "panel", "size": [600, 300]}, "children": [
    {"name": "No", "ui": {"type": "button", "offset": [-150, 0], "closes": "@seenNo"}},
    {"name": "Volume", "ui": {"type": "slider", "offset": [150, 0], "value": 0.5}}]},
  {"name": "Seen behind", "id": "seenBehind", "active": false},
  {"name": "Seen covered", "id": "seenCovered", "active": false},
  {"name": "Seen no", "id": "seenNo"}
]})";

TEST(UiFocus, AShownPanelTakesTheFocusAndTheKeysWhileItIsUp) {
    test::TestEngine t;
    t.loadSceneText(kPanel, 0);
    t.frames(1);
    EXPECT_EQ(focused(t), "Dialog/No");
    // A button of the scene worked by a key does not answer it behind the panel.
    tap(t, {Key::Space});
    EXPECT_FALSE(t.object("Seen behind").activeSelf());
    // Left and Right change a focused slider by a tenth of its range; Up and Down would move on.
    tap(t, {Key::Right});
    EXPECT_EQ(focused(t), "Dialog/Volume");
    tap(t, {Key::Right, Key::Right, Key::Left});
    EXPECT_NEAR(t.part<Slider>("Dialog/Volume").value(), 0.6f, 1e-5);
    tap(t, {Key::Up, Key::Left});  // nothing above: the slider keeps the focus
    EXPECT_EQ(focused(t), "Dialog/Volume");
    EXPECT_NEAR(t.part<Slider>("Dialog/Volume").value(), 0.5f, 1e-5);

    // The control under the panel takes no pointer; the panel's own do.
    UiFrame frame;
    t.engine().fillUiFrame(frame);
    std::uint32_t covered = 0, no = 0;
    for (const UiWidget& w : frame.widgets) {
        const std::string path = t.engine().uiWidgetPath(w.id);
        if (path == "Covered") covered = w.id;
        if (path == "Dialog/No") no = w.id;
        EXPECT_EQ(w.blocked, path == "Covered") << path;
    }
    ASSERT_NE(covered, 0u);
    ASSERT_NE(no, 0u);
    FrameInput pointer;
    pointer.uiEvents = {{UiEvent::Kind::Press, covered}, {UiEvent::Kind::Release, covered},
                        {UiEvent::Kind::Click, covered}, {UiEvent::Kind::Press, no},
                        {UiEvent::Kind::Release, no},    {UiEvent::Kind::Click, no}};
    t.frame(pointer);
    EXPECT_FALSE(t.object("Seen covered").activeSelf());
    EXPECT_FALSE(t.object("Seen no").activeSelf());

    // Closed, the focus goes back to the scene's controls and the key works its button again.
    t.object("Dialog").setActive(false);
    t.frames(1);
    EXPECT_EQ(focused(t), "Behind");
    tap(t, {Key::Space});
    EXPECT_TRUE(t.object("Seen behind").activeSelf());
}

// A panel that comes while Right or Enter is held (the player walking into the goal) answers only
// presses that start after it came: not the key still held, nor X's autorepeat letting the key go
// and pressing it again within one frame.
TEST(UiFocus, APanelAnswersOnlyKeysPressedAfterItCame) {
    constexpr const char* kLate = R"({"format": 1, "name": "late panel", "objects": [
      {"name": "Panel", "active": false, "ui": {"type": "panel", "size": [600, 300]}, "children": [
        {"name": "Next", "ui": {"type": "button", "offset": [-150, 0], "opens": "@seenNext"}},
        {"name": "Leave", "ui": {"type": "button", "offset": [150, 0], "opens": "@seenLeave"}}]},
      {"name": "Seen next", "id": "seenNext", "active": false},
      {"name": "Seen leave", "id": "seenLeave", "active": false}
    ]})";
    for (Key held : {Key::Right, Key::Enter}) {
        SCOPED_TRACE(held == Key::Right ? "Right" : "Enter");
        test::TestEngine t;
        t.loadSceneText(kLate, 0);
        FrameInput hold;
        hold.setKey(held, true);
        t.frame(hold);
        t.object("Panel").setActive(true);
        t.frames(2);
        FrameInput repeat;
        repeat.setKey(held, false);
        repeat.setKey(held, true);
        t.frame(repeat);
        EXPECT_EQ(focused(t), "Panel/Next");
        EXPECT_FALSE(t.object("Seen next").activeSelf());
        FrameInput release;
        release.setKey(held, false);
        t.frame(release);
        tap(t, {held});
        EXPECT_EQ(focused(t), held == Key::Right ? "Panel/Leave" : "Panel/Next") << "a new press counts";
        EXPECT_EQ(t.object("Seen next").activeSelf(), held == Key::Enter);
    }
}

TEST(UiFocus, InAScreenThatSteersWithTheArrowsTheyStayTheGames) {
    // A move button worked by an arrow: the arrows walk the player, Enter presses nothing.
    constexpr const char* kLevel = R"({"format": 1, "name": "level", "objects": [
      {"name": "Left", "ui": {"type": "button", "anchor": [0.1, 0.9], "keys": ["Left"]}},
      {"name": "Restart", "ui": {"type": "button", "anchor": [0.9, 0.1], "opens": "@seen"}},
      {"name": "Win", "active": false, "ui": {"type": "panel"}, "children": [
        {"name": "Next", "ui": {"type": "button", "opens": "@seen"}}]},
      {"name": "Seen", "id": "seen", "active": false}
    ]})";
    test::TestEngine t;
    t.loadSceneText(kLevel, 0);
    t.frames(1);
    tap(t, {Key::Right, Key::Enter});
    EXPECT_EQ(focused(t), "");
    EXPECT_FALSE(t.object("Seen").activeSelf());
    // Its panels still work by keys.
    t.object("Win").setActive(true);
    t.frames(1);
    EXPECT_EQ(focused(t), "Win/Next");
    tap(t, {Key::Enter});
    EXPECT_TRUE(t.object("Seen").activeSelf());
}

TEST(UiFocus, MovingTheFocusInAScrollingGridScrollsItIntoView) {
    // 40 buttons of 100 x 50 in a grid 120 px tall, reflowed to 11 columns: 4 rows, 2 of them out of view.
    std::string scene = R"({"format": 1, "name": "grid", "objects": [
      {"name": "Grid", "ui": {"type": "panel", "anchor": [0, 0], "anchorMax": [1, 0], "offsetMax": [0, 120],
                              "grid": {"cell": [100, 50], "gap": [10, 10]}}, "children": [)";
    for (int i = 0; i < 40; ++i)
        scene += std::string(i ? "," : "") + R"({"name": "B)" + std::to_string(i) +
                 R"(", "ui": {"type": "button"}})";
    scene += "]}]}";
    test::TestEngine t;
    t.loadSceneText(scene, 0);
    t.frames(1);
    EXPECT_EQ(focused(t), "Grid/B0");
    tap(t, {Key::Down, Key::Down, Key::Down});
    EXPECT_EQ(focused(t), "Grid/B33");
    const float scroll = t.part<Panel>("Grid").scrollPx();
    EXPECT_FLOAT_EQ(scroll, 4 * 50 + 3 * 10 - 120);  // the last row's bottom at the grid's bottom
    // Right at the end of a row goes on to the next row; Left back.
    tap(t, {Key::Up, Key::Up, Key::Up});
    for (int i = 0; i < 10; ++i) tap(t, {Key::Right});
    EXPECT_EQ(focused(t), "Grid/B10");
    tap(t, {Key::Right});
    EXPECT_EQ(focused(t), "Grid/B11");
    tap(t, {Key::Left});
    EXPECT_EQ(focused(t), "Grid/B10");
    EXPECT_FLOAT_EQ(t.part<Panel>("Grid").scrollPx(), 0);
    // The wheel (a scroll event) is kept in range by the layout.
    UiFrame frame;
    t.engine().fillUiFrame(frame);
    FrameInput wheel;
    wheel.uiEvents = {{UiEvent::Kind::Scroll, frame.widgets[0].id, 1000}};
    t.frame(wheel);
    t.engine().fillUiFrame(frame);
    EXPECT_FLOAT_EQ(t.part<Panel>("Grid").scrollPx(), scroll);
    EXPECT_TRUE(frame.widgets[0].scrolls);
}

}  // namespace
}  // namespace barrage
