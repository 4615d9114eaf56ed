// Celebrating UI elements as the engine hands them to drawing: each carries the seconds since it
// appeared, counted in the frames' own time (so also while a win freezes the level), kept while it
// stays on screen and started again each time it comes back.
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace barrage {
namespace {

const char* kScene = R"({"format": 1, "name": "party", "objects": [
  {"name": "Plain", "ui": {"type": "label", "text": "Health :3"}},
  {"name": "Win", "active": false, "ui": {"type": "panel", "celebrate": true},
   "children": [{"name": "Title", "ui": {"type": "label", "text": "You win!", "celebrate": true}}]}
]})";

const UiWidget* widget(const UiFrame& frame, const std::string& text, UiWidget::Kind kind) {
    for (const UiWidget& w : frame.widgets)
        if (w.kind == kind && w.text == text) return &w;
    return nullptr;
}

TEST(Celebration, CountsFromWhenItAppearsInFrameTimeAlsoWhenFrozenAndAgainWhenItComesBack) {
    test::TestEngine t;
    t.loadSceneText(kScene);
    t.frames(1);
    UiFrame ui;
    t.engine().fillUiFrame(ui);
    ASSERT_NE(widget(ui, "Health :3", UiWidget::Kind::Label), nullptr);
    EXPECT_FALSE(widget(ui, "Health :3", UiWidget::Kind::Label)->celebrate);
    EXPECT_EQ(widget(ui, "", UiWidget::Kind::Panel), nullptr) << "hidden";

    t.object("Win").setActive(true);
    Time::setScale(0);  // as the win panel freezes its level
    t.frames(1, 0.25f);
    t.engine().fillUiFrame(ui);
    const UiWidget* panel = widget(ui, "", UiWidget::Kind::Panel);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->celebrate);
    EXPECT_FLOAT_EQ(panel->shownSeconds, 0) << "first seen now";

    struct Step {
        float dt;
        bool shown;
        float seconds;  // of both the panel and its title, when shown
    };
    const Step steps[] = {
        {0.25f, true, 0.25f}, {0.5f, true, 0.75f}, {0.1f, false, 0}, {0.2f, true, 0}, {0.3f, true, 0.3f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "dt " << s.dt << (s.shown ? " shown" : " hidden"));
        t.object("Win").setActive(s.shown);
        t.frames(1, s.dt);
        t.engine().fillUiFrame(ui);
        panel = widget(ui, "", UiWidget::Kind::Panel);
        const UiWidget* title = widget(ui, "You win!", UiWidget::Kind::Label);
        ASSERT_EQ(panel != nullptr, s.shown);
        if (!s.shown) continue;
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->celebrate);
        EXPECT_NEAR(panel->shownSeconds, s.seconds, 1e-5f);
        EXPECT_NEAR(title->shownSeconds, s.seconds, 1e-5f);
    }
    EXPECT_EQ(Time::scale(), 0) << "celebrating changes nothing of the run";
}

}  // namespace
}  // namespace barrage
