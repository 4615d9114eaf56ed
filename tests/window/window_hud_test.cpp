// What the window adds over the game: the phone's safe-area insets, which the drawn UI, the fingers'
// targets and the dump all keep clear of; the F3 statistics in a place that covers none of the
// game's UI; and F12's notice, which names the file it saved.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/window/window_runner.h"
#include "tests/support/dump_lines.h"
#include "tests/support/test_support.h"
#include "tests/support/test_window.h"

namespace barrage {
namespace {

using test::lastDump;
using test::objectAt;

namespace fs = std::filesystem;

// With the UI's font.
std::unique_ptr<Window> openOffscreen(WindowOptions options = {}) {
    // These two settings replace whatever the caller passed; size and insets go through as given.
    // Without vsync the frames are not held to the display's refresh.
    options.fontPath = test::assetsDir() + "/fonts/DejaVuSans.ttf";
    options.vsync = false;
    return test::openTestWindow(options);
}

// Rows run from the top, three bytes a pixel. rgb stays empty when the picture could not be read
// back.
struct HudImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool differsAt(const HudImage& other, int x, int y) const {
        // The index uses this picture's width for both, so the two must be the same size and x, y
        // inside them. At width 1280, pixel (10, 2) starts at byte (2 * 1280 + 10) * 3 = 7710.
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        // One channel off by 7 or more is enough; a difference of 6 still counts as the same
        // colour.
        for (int c = 0; c < 3; ++c)
            if (std::abs(rgb[i + c] - other.rgb[i + c]) > 6) return true;
        return false;
    }
};

// The picture goes through a PNG in the temporary folder, so a second shot of the same name
// overwrites the first. A failed save is reported but does not stop the test here.
HudImage shot(Window& window, const std::string& name) {
    const std::string path = ::testing::TempDir() + "hud_" + name + ".png";
    std::string error;
    EXPECT_TRUE(window.saveScreenshot(path, error)) << error;
    HudImage image;
    int channels = 0;
    // The final 3 makes stb return three bytes a pixel whatever the file holds; channels receives
    // the file's own count and is not used.
    unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    if (data) {
        image.rgb.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
        stbi_image_free(data);
    }
    return image;
}

// Where two pictures differ: [x0, y0, x1, y1], or x0 > x1 when they do not.
std::array<int, 4> changedBox(const HudImage& a, const HudImage& b) {
    // Starts inside out, so the first differing pixel sets all four sides. For equal 1280 by 720
    // pictures it stays 1280, 720, -1, -1, which is how callers tell that nothing changed.
    std::array<int, 4> box{a.width, a.height, -1, -1};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.differsAt(b, x, y))
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
}

bool overlaps(const std::array<int, 4>& box, const PixelRect& r) {
    // The box includes its last pixel while the rectangle ends before x + w, hence the + 1. A box
    // ending at 99 and a rectangle starting at 100 only touch: 100 < 100 fails, so they do not
    // overlap.
    return box[0] < r.x + r.w && r.x < box[2] + 1 && box[1] < r.y + r.h && r.y < box[3] + 1;
}

// ---- Safe insets ----

struct InsetCase {
    // Becomes the end of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    int width, height;
    // In the order left, top, right, bottom, in the same pixels as width and height.
    SafeInsets insets;
};

// GoogleTest finds this by argument type and prints the name in place of the struct's raw bytes.
void PrintTo(const InsetCase& c, std::ostream* os) { *os << c.name; }

class SafeInsetsInAWindow : public ::testing::TestWithParam<InsetCase> {};

// The dump's rectangles are where the window drew the controls: a finger put on the dumped middle
// of the Right button moves the player, and nothing lies in the covered strips.
TEST_P(SafeInsetsInAWindow, TheLayoutTheFingersAndTheDumpAllKeepInsideThem) {
    const InsetCase& c = GetParam();
    WindowOptions options;
    options.width = c.width;
    options.height = c.height;
    options.safeInsets = c.insets;
    auto window = openOffscreen(options);
    if (!window) return;
    // The limits below are worked out from the requested size, so a window of another size would
    // make them meaningless.
    ASSERT_EQ(window->width(), c.width);
    const SafeInsets got = window->safeInsets();
    EXPECT_EQ(got.left, c.insets.left);
    EXPECT_EQ(got.bottom, c.insets.bottom);
    test::TestEngine t;
    t.loadShipped(1);
    std::ostringstream dumps;
    WindowRunOptions run;
    run.interactive = false;
    run.dump = &dumps;
    run.fixedDt = 1 / 60.0f;
    WindowRunner runner(t.engine(), *window, run);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner.frame());
    runner.finish();
    const nlohmann::json dump = lastDump(dumps.str());
    for (const char* path : {"Canvas/Controls/Left", "Canvas/Controls/Right", "Canvas/Controls/Jump",
                             "Canvas/Restart", "Canvas/Health", "PauseMenu/Pause"}) {
        SCOPED_TRACE(path);
        const nlohmann::json* o = objectAt(dump, path);
        ASSERT_NE(o, nullptr);
        const auto r = (*o)["rect"];
        const float x = r[0], y = r[1], w = r[2], h = r[3];
        // Half a pixel is allowed for rounding on each side. With the notch on the left, x may be
        // no less than 131.5, and the bottom edge no more than 720 - 63 + 0.5 = 657.5.
        EXPECT_GE(x, c.insets.left - 0.5f);
        EXPECT_GE(y, c.insets.top - 0.5f);
        EXPECT_LE(x + w, c.width - c.insets.right + 0.5f);
        EXPECT_LE(y + h, c.height - c.insets.bottom + 0.5f);
    }
    const auto right = (*objectAt(dump, "Canvas/Controls/Right"))["rect"];
    const float fx = right[0].get<float>() + right[2].get<float>() / 2;
    const float fy = right[1].get<float>() + right[3].get<float>() / 2;
    // The finger stays down through the 20 frames, a third of a second of game time at the fixed
    // step, in which the player must go more than one unit right.
    window->injectPointer(fx, fy, true);
    const float start = t.object("Player").position().x;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(runner.frame());
    EXPECT_GT(t.object("Player").position().x, start + 1) << "the finger landed on the drawn button";
    window->injectPointer(fx, fy, false);
    // One more frame lets the game take in the lifted finger.
    ASSERT_TRUE(runner.frame());
}

INSTANTIATE_TEST_SUITE_P(
    Phones, SafeInsetsInAWindow,
    ::testing::Values(InsetCase{"none", 1280, 720, {}},
                      // A landscape phone: the notch on the left, the home bar at the bottom.
                      InsetCase{"notchLeftBarBelow", 1560, 720, {132, 0, 0, 63}},
                      // Upright: the status bar and notch on top, the home bar below.
                      InsetCase{"portrait", 720, 1280, {0, 110, 0, 60}}),
    [](const auto& instance) { return std::string(instance.param.name); });

// ---- The F3 overlay ----

UiWidget buttonAt(std::uint32_t id, float anchorX, float anchorY, float width) {
    UiWidget w;
    w.kind = UiWidget::Kind::Button;
    w.id = id;
    w.text = "B";
    w.layout.anchorX = anchorX;
    w.layout.anchorY = anchorY;
    // Half the width plus a gap of 10, towards the middle of the window: a width of 240 gives 130
    // at anchor 0, -130 at anchor 1 and 0 in the centre. The 60 below is the same sum for the
    // height of 100.
    w.layout.offsetX = anchorX < 0.5f ? width / 2 + 10 : (anchorX > 0.5f ? -width / 2 - 10 : 0);
    w.layout.offsetY = anchorY < 0.5f ? 60 : -60;
    w.layout.width = width;
    w.layout.height = 100;
    return w;
}

struct OverlayCase {
    const char* name;
    std::vector<UiWidget> widgets;
    // Picks the check at the end of the test; a text that matches none of the three corners falls
    // through to the top edge check.
    const char* where;  // "top right", "top left", "bottom right", "top edge"
};

void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.name; }

class StatsOverlay : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(StatsOverlay, TakesAFreeCornerOrElseAFreePlaceOnAnEdgeAndCoversNoneOfTheGame) {
    const OverlayCase& c = GetParam();
    WindowOptions options;
    options.width = 1280;
    options.height = 720;
    auto window = openOffscreen(options);
    if (!window) return;
    UiFrame ui;
    ui.widgets = c.widgets;
    std::vector<UiEvent> events;
    // Both pictures come from the same window and widgets with only the overlay flag changed, so
    // what differs between them is the overlay.
    auto drawn = [&](bool overlay, const std::string& name) {
        for (int i = 0; i < 2; ++i) {  // the second time as the first
            events.clear();
            window->draw({}, ui, FrameStats{}, overlay, events);
            window->present();
        }
        return shot(*window, name);
    };
    const HudImage off = drawn(false, std::string(c.name) + "_off");
    const HudImage on = drawn(true, std::string(c.name) + "_on");
    const std::array<int, 4> box = changedBox(off, on);
    // Has to come first: an empty box overlaps nothing, so the checks on the controls would pass
    // with no overlay drawn.
    ASSERT_LE(box[0], box[2]) << "the overlay shows";
    for (const UiWidget& w : c.widgets) {
        const PixelRect r = layoutRect(w.layout, 1280, 720, kMinButtonDp * window->dpScale());
        EXPECT_FALSE(overlaps(box, r)) << "covers a control at " << r.x << ", " << r.y;
    }
    // Within 30 pixels of a side counts as being at it. A box from (900, 10) to (1269, 100) is top
    // and right, since 10 < 30 and 1269 > 1250.
    const bool top = box[1]<30, bottom = box[3]> 720 - 30, left = box[0]<30, right = box[2]> 1280 - 30;
    const std::string where = c.where;
    if (where == "top right") {
        EXPECT_TRUE(top && right);
    } else if (where == "top left") {
        EXPECT_TRUE(top && left);
    } else if (where == "bottom right") {
        EXPECT_TRUE(bottom && right);
    } else {
        EXPECT_TRUE(top && !left && !right) << "along the top edge, between the corners";
    }
}

// A level's HUD at 1280 x 720 holds every corner: labels top left, buttons top right and below.
std::vector<UiWidget> allCorners() {
    // The fifth button sits in the middle of the top edge, so the overlay has to fit between it
    // and a corner.
    return {buttonAt(1, 0, 0, 240), buttonAt(2, 1, 0, 180), buttonAt(3, 0, 1, 300), buttonAt(4, 1, 1, 150),
            buttonAt(5, 0.5f, 0, 120)};
}

// Together the cases fix an order of preference: top right, top left, a gap along the top edge,
// then bottom right. In topsTaken the bottom corners are free and the top edge still wins; topFull
// blocks the whole top with a button as wide as the window.
INSTANTIATE_TEST_SUITE_P(
    Layouts, StatsOverlay,
    ::testing::Values(OverlayCase{"nothing", {}, "top right"},
                      OverlayCase{"topRightTaken", {buttonAt(1, 1, 0, 240)}, "top left"},
                      OverlayCase{"topsTaken", {buttonAt(1, 1, 0, 240), buttonAt(2, 0, 0, 240)}, "top edge"},
                      OverlayCase{"everyCorner", allCorners(), "top edge"},
                      OverlayCase{"topFull", {buttonAt(1, 0.5f, 0, 1280)}, "bottom right"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// ---- F12 ----

// The real window, with F12 pressed on demand and the notices it is asked to show written down.
class F12Window : public Window {
public:
    // Takes over the inner window, which lives as long as this one.
    explicit F12Window(std::unique_ptr<Window> inner) : inner_(std::move(inner)) {}
    bool pressF12 = false;
    std::vector<std::string> notices;

    WindowEvents poll(FrameInput& input) override {
        WindowEvents e = inner_->poll(input);
        // The exchange clears the flag, so one press is seen by a single poll. It also replaces
        // whatever the real window reported for this key.
        e.screenshotKey = std::exchange(pressF12, false);
        return e;
    }
    void draw(const RenderFrame& frame, const UiFrame& ui, const FrameStats& stats, bool overlay,
              std::vector<UiEvent>& events) override {
        // The overrides hand the call on unchanged. A call that is not overridden here, such as
        // safeInsets or dpScale, is answered by Window's own version and not by inner_.
        inner_->draw(frame, ui, stats, overlay, events);
    }
    void present() override { inner_->present(); }
    int width() const override { return inner_->width(); }
    int height() const override { return inner_->height(); }
    int drawCalls() const override { return inner_->drawCalls(); }
    bool saveScreenshot(const std::string& path, std::string& error) override {
        return inner_->saveScreenshot(path, error);
    }
    void injectPointer(float x, float y, bool down) override { inner_->injectPointer(x, y, down); }
    void letGo() override { inner_->letGo(); }
    void showNotice(const std::string& text) override {
        notices.push_back(text);
        inner_->showNotice(text);
    }

private:
    std::unique_ptr<Window> inner_;
};

TEST(F12, SavesTheFrameAndShowsANoticeNamingTheFileOrWhyNot) {
    auto inner = openOffscreen();
    if (!inner) return;
    F12Window window(std::move(inner));
    const fs::path folder = fs::path(::testing::TempDir()) / "f12_shots";
    // File names depend only on the frame number, so a picture left by an earlier run could
    // otherwise pass for a new one.
    fs::remove_all(folder);
    fs::create_directories(folder);
    struct Case {
        const char* name;
        fs::path folder;
        bool saved;
    };
    const Case cases[] = {{"into a folder", folder, true},
                          {"into a folder that is not there", folder / "gone", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEngine t;
        t.loadShipped(1);
        WindowRunOptions run;
        run.interactive = false;
        run.screenshotFolder = c.folder.string();
        WindowRunner runner(t.engine(), window, run);
        ASSERT_TRUE(runner.frame());
        const HudImage before = shot(window, "before_f12");
        // The window outlives each case, so its list still holds the notice of the case before.
        window.notices.clear();
        window.pressF12 = true;
        ASSERT_TRUE(runner.frame());
        ASSERT_EQ(window.notices.size(), 1u);
        // Read after the frame has run, so it is the engine's count at that point, without
        // padding: a count of 2 gives barrage-2.png.
        const std::string file = "barrage-" + std::to_string(t.engine().frame()) + ".png";
        if (c.saved) {
            EXPECT_EQ(window.notices[0], "Screenshot saved: " + file);
            EXPECT_TRUE(fs::exists(c.folder / file));
            EXPECT_TRUE(t.logContains("screenshot saved to " + (c.folder / file).string()));
        } else {
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix and leaves the reason after it free.
            EXPECT_EQ(window.notices[0].rfind("Screenshot not saved: ", 0), 0u) << window.notices[0];
            EXPECT_FALSE(fs::exists(c.folder / file));
            EXPECT_TRUE(t.logContains("screenshot failed"));
        }
        // It shows across the top of the window, where nothing else changes (ImGui sizes a new
        // window in one frame and draws it from the next).
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(runner.frame());
        const HudImage after = shot(window, "after_f12");
        int changed = 0;
        // Only the middle third of the top 40 rows is counted. In a window 1280 wide that is x 426
        // to 852, 17080 pixels, of which 200 is little more than one in a hundred.
        for (int y = 0; y < 40; ++y)
            for (int x = window.width() / 3; x < window.width() * 2 / 3; ++x)
                changed += after.differsAt(before, x, y) ? 1 : 0;
        EXPECT_GT(changed, 200) << "the notice is drawn";
    }
}

}  // namespace
}  // namespace barrage
