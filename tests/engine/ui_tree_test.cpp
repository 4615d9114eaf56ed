// The UI tree is kept between frames and updated only where something changed: whatever a behaviour
// changes shows in the next UI frame just as a tree built afresh would show it (the dump's view of
// the UI is built afresh each time, so every widget's rectangle is checked against it too).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

// A grid 120 px tall of 24 buttons in 4 rows of 100 x 50: it scrolls. The title is made after the
// pause panel and lies across it.
std::string scene() {
    // The cap of 6 columns gives the 24 buttons their 4 rows. At unscaled size they need 4 * 50 +
    // 3 * 10 = 230 px, so the 120 px grid can scroll by up to 110.
    std::string s = R"({"format": 1, "name": "tree", "objects": [
      {"name": "Hud", "ui": {"type": "label", "text": "Health :3", "anchor": [0.1, 0.9]}},
      {"name": "Go", "ui": {"type": "button", "text": "Go", "anchor": [0.9, 0.9]}},
      {"name": "Volume", "ui": {"type": "slider", "value": 0.5, "anchor": [0.5, 0.9]}},
      {"name": "Pause", "ui": {"type": "panel", "size": [400, 200]}, "children": [
        {"name": "Back", "ui": {"type": "button", "text": "Back"}},
        {"name": "Mute", "ui": {"type": "button", "text": "Mute", "mutedText": "Unmute", "offset": [0, 60]}}]},
      {"name": "Title", "ui": {"type": "label", "text": "Level 1", "size": [600, 60]}},
      {"name": "Grid", "ui": {"type": "panel", "anchor": [0, 0], "anchorMax": [1, 0], "offsetMax": [0, 120],
                              "grid": {"cell": [100, 50], "gap": [10, 10], "maxColumns": 6}},
       "children": [)";
    // The comma goes before each button but the first, which keeps the array valid JSON; the names
    // run from B0 to B23.
    for (int i = 0; i < 24; ++i)
        s += std::string(i ? "," : "") + R"({"name": "B)" + std::to_string(i) +
             R"(", "ui": {"type": "button"}})";
    return s + "]}]}";
}

// The result points into `frame.widgets`, so it holds only until that frame is filled again. A
// path with no widget gives null, which is how the steps below tell that something is hidden or
// removed.
const UiWidget* widgetOf(test::TestEngine& t, const UiFrame& frame, const std::string& path) {
    for (const UiWidget& w : frame.widgets)
        if (t.engine().uiWidgetPath(w.id) == path) return &w;
    return nullptr;
}

TEST(UiTree, WhatChangesBetweenFramesShowsInTheNextUiFrameAsATreeBuiltAfreshWouldShowIt) {
    test::TestEngine t;
    t.loadSceneText(scene(), 0);
    t.frames(1);
    UiFrame frame;
    t.engine().fillUiFrame(frame);
    // The full count is the baseline for the steps: hiding the pause panel must take away three
    // widgets, and removing the Hud label one.
    const std::size_t shown = frame.widgets.size();
    // A widget's place in the list stands for its drawing order: a higher index is drawn later and
    // so lies on top. A path that is not in the frame gives -1.
    auto drawnAt = [&](const UiFrame& f, const char* path) {
        for (std::size_t i = 0; i < f.widgets.size(); ++i)
            if (t.engine().uiWidgetPath(f.widgets[i].id) == path) return static_cast<int>(i);
        return -1;
    };
    // A panel the player must read lies over whatever was made after it.
    EXPECT_LT(drawnAt(frame, "Title"), drawnAt(frame, "Pause"));
    // The panel's buttons have to come above the title along with the panel itself.
    EXPECT_LT(drawnAt(frame, "Title"), drawnAt(frame, "Pause/Mute"));

    // `change` runs between two frames, and `holds` judges the UI frame filled after the second.
    struct Step {
        const char* name;
        std::function<void()> change;
        std::function<bool(const UiFrame&)> holds;
    };
    auto has = [&](const UiFrame& f, const char* path) { return widgetOf(t, f, path) != nullptr; };
    // The steps share one engine and run in this order, each starting from what the last one left.
    // The panel is hidden before it is shown again, and Hud goes last because the first two steps
    // set its text.
    const Step steps[] = {
        {"a label's text", [&] { t.part<Label>("Hud").setText("Health :2"); },
         [&](const UiFrame& f) { return widgetOf(t, f, "Hud")->text == "Health :2"; }},
        {"the same text again", [&] { t.part<Label>("Hud").setText("Health :2"); },
         [&](const UiFrame& f) { return widgetOf(t, f, "Hud")->text == "Health :2"; }},
        {"a button turned off", [&] { t.part<Button>("Go").setInteractable(false); },
         [&](const UiFrame& f) { return !widgetOf(t, f, "Go")->interactable; }},
        {"a button marked", [&] { t.part<Button>("Go").setMarked(true); },
         [&](const UiFrame& f) { return widgetOf(t, f, "Go")->marked; }},
        {"a slider moved", [&] { t.part<Slider>("Volume").setValue(0.25f); },
         [&](const UiFrame& f) { return widgetOf(t, f, "Volume")->value == 0.25f; }},
        {"a panel hidden", [&] { t.object("Pause").setActive(false); },
         [&](const UiFrame& f) {
             // Three fewer: the panel and its two buttons, since hiding a parent hides its
             // children.
             return !has(f, "Pause") && !has(f, "Pause/Back") && f.widgets.size() == shown - 3;
         }},
        {"a panel shown again", [&] { t.object("Pause").setActive(true); },
         [&](const UiFrame& f) { return has(f, "Pause/Back") && f.widgets.size() == shown; }},
        // No element changes: the sound's own state is what the button reads.
        {"all sound paused", [&] { t.engine().setAudioPaused(true); },
         [&](const UiFrame& f) { return widgetOf(t, f, "Pause/Mute")->text == "Unmute"; }},
        {"all sound going again", [&] { t.engine().setAudioPaused(false); },
         [&](const UiFrame& f) { return widgetOf(t, f, "Pause/Mute")->text == "Mute"; }},
        {"a title over the panel changed", [&] { t.part<Label>("Title").setText("Level 2"); },
         [&](const UiFrame& f) {
             // Updating the title alone must not move it in the order: it still lies under the
             // panel.
             return drawnAt(f, "Title") < drawnAt(f, "Pause") && widgetOf(t, f, "Title")->text == "Level 2";
         }},
        {"a grid scrolled", [&] { t.part<Panel>("Grid").setScrollPx(60); },
         [&](const UiFrame& f) {
             // 60 is within the scroll range, so it is not clamped, and the first row starts 60 px
             // above the grid's top.
             return widgetOf(t, f, "Grid/B0")->rect.y == widgetOf(t, f, "Grid")->rect.y - 60;
         }},
        {"a label's element removed", [&] { Objects::destroy(t.object("Hud").getComponent<Label>()); },
         [&](const UiFrame& f) { return !has(f, "Hud") && f.widgets.size() == shown - 1; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change();
        t.frames(1);
        t.engine().fillUiFrame(frame);
        EXPECT_TRUE(s.holds(frame));
        const UiScreen& screen = t.engine().uiScreen();
        // The fresh layout takes the engine's own screen size and smallest button size; with
        // others the rectangles would differ for reasons unrelated to the kept tree.
        const auto fresh = t.engine().ui().dumpView(true, screen.width, screen.height, screen.minButtonPx);
        std::size_t placed = 0;
        t.engine().world().forEachUiObject(
            [&](const GameObject& o) { placed += fresh.placement(o) != nullptr; });
        // Equal counts catch an element the kept tree has lost; the loop below catches a widget
        // that the fresh tree no longer places.
        EXPECT_EQ(frame.widgets.size(), placed);
        for (const UiWidget& w : frame.widgets) {
            const std::string path = t.engine().uiWidgetPath(w.id);
            const UiPlacement* p = fresh.placement(t.object(path));
            // `p` is read just below, so a missing placement ends the whole test here, later steps
            // included.
            ASSERT_NE(p, nullptr) << path;
            // The comparison is exact, with no tolerance: a kept rectangle has to be the very
            // number a full layout gives.
            EXPECT_EQ(w.rect.x, p->rect.x) << path;
            EXPECT_EQ(w.rect.y, p->rect.y) << path;
            EXPECT_EQ(w.rect.w, p->rect.w) << path;
            EXPECT_EQ(w.rect.h, p->rect.h) << path;
        }
    }
}

}  // namespace
}  // namespace barrage
