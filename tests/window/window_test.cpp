// The window, renderer and UI layer, checked through screenshots and injected input. Each test
// opens its own window and skips (with the reason) where none can be opened.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "engine/input/frame_input.h"
#include "engine/input/input_state.h"
#include "engine/window/ui_theme.h"
#include "engine/window/window.h"
#include "tests/support/test_window.h"

namespace barrage {
namespace {

// The size of the fixture's window, in pixels. Sample points, layout rectangles and finger
// positions are worked out from these two numbers, not from the window itself, so SetUp insists
// that the opened window has exactly this size.
constexpr int kWidth = 640;
constexpr int kHeight = 360;

// BARRAGE_BINARY_DIR has to expand to a string literal, because the path is formed by joining
// adjacent literals at compile time.
std::string fontPath() {
#ifdef BARRAGE_BINARY_DIR
    return BARRAGE_BINARY_DIR "/assets/fonts/DejaVuSans.ttf";
#else
    return {};
#endif
}

// A screenshot read back from disk: rows from the top down, three bytes a pixel, with no padding
// between rows.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Gives a pixel as channels from 0 to 1 with alpha fixed at 1. In a 640 wide image, pixel
    // (320, 2) starts at byte (2 * 640 + 320) * 3 = 4800. Nothing checks the range, so x and y
    // must lie inside the image.
    Color at(int x, int y) const {
        const auto* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

// The largest gap in any one channel, not a sum, and alpha does not count. Between (0.30, 0.65,
// 0.30) and (0.25, 0.60, 0.50) it is 0.20. A tolerance of 0.03 is about 7 steps of a byte channel.
float difference(Color a, Color b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// The id matters to callers: it comes back in UiEvent::widget, which is how the tests tell whose
// event they got.
UiWidget button(std::uint32_t id, bool interactable = true) {
    UiWidget w;
    w.kind = UiWidget::Kind::Button;
    w.id = id;
    w.text = "PLAY";
    w.interactable = interactable;
    w.layout.anchorX = 0.5f;
    w.layout.anchorY = 0.2f;
    w.layout.width = 320;
    w.layout.height = 96;
    w.layout.fontSize = 48;
    return w;
}

// Starts at 0.2, well away from the 0.9 and 0.4 the tests drag it to, so a reported value near
// those cannot be the starting one.
UiWidget slider(std::uint32_t id) {
    UiWidget w;
    w.kind = UiWidget::Kind::Slider;
    w.id = id;
    w.layout.anchorY = 0.7f;
    w.layout.width = 600;
    w.layout.height = 60;
    w.value = 0.2f;
    return w;
}

DrawItem item(ShapeKind mesh, Vec3 position, Vec3 scale, Color color) {
    DrawItem d;
    d.mesh = mesh;
    d.position = position;
    d.scale = scale;
    d.color = color;
    return d;
}

// Gives each test a fresh window and input state. The tests use window_ without checking it:
// GoogleTest does not run a test's body once SetUp has skipped or failed fatally, so a missing
// window must end in one of those before SetUp returns.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.fontPath = fontPath();
        // With vsync on, present() could wait for the display's refresh in each of the many frames
        // drawn here.
        options.vsync = false;
        window_ = test::openTestWindow(options, test::WindowPlace::Display);
        if (!window_) return;
        // Fatal on purpose: with another size the tests would sample the wrong pixels, or pixels
        // outside the image.
        ASSERT_EQ(window_->width(), kWidth);
        ASSERT_EQ(window_->height(), kHeight);
    }

    // The window's events as the engine's input state takes them.
    WindowEvents poll() {
        // Changes are applied in the order the window reported them. input_.beginFrame() is not
        // called here; tests that look at keys or the pad call it themselves before polling.
        FrameInput in;
        const WindowEvents events = window_->poll(in);
        for (const InputChange& c : in.input) input_.apply(c);
        return events;
    }

    // Runs one whole frame and returns the UI events of its draw. Polling comes first, so whatever
    // a test injected or pushed beforehand is seen by this very draw. The window events (quit,
    // screenshot key and so on) are dropped; tests that need them call poll() directly.
    std::vector<UiEvent> frame(const RenderFrame& scene = {}, const UiFrame& ui = {}) {
        poll();
        std::vector<UiEvent> events;
        window_->draw(scene, ui, FrameStats{}, false, events);
        window_->present();
        return events;
    }

    // Captures the last frame drawn, by way of a PNG in the temp folder, so frame() must have run
    // first. A name used again overwrites the earlier file, which is harmless because the pixels
    // are already in memory by then.
    Image screenshot(const std::string& name) {
        const std::string path = ::testing::TempDir() + "window_test_" + name + ".png";
        std::string error;
        EXPECT_TRUE(window_->saveScreenshot(path, error)) << error;
        Image image;
        int channels = 0;
        // The final 3 makes stb convert to three channels whatever the file holds, which is what
        // Image::at counts on; `channels` receives the file's own count and is not needed. The
        // buffer belongs to stb, so it is copied and then given back with stbi_image_free.
        unsigned char* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
        if (data == nullptr) {
            ADD_FAILURE() << "cannot read back " << path;
            return image;
        }
        image.rgb.assign(data, data + static_cast<std::size_t>(image.width) * image.height * 3);
        stbi_image_free(data);
        return image;
    }

    // Pixels whose colour is within `tolerance` of `color`, and the mean x of them.
    static int countNear(const Image& image, Color color, float tolerance, float* meanX = nullptr,
                         float* meanY = nullptr) {
        int count = 0;
        // Doubles, because the sums outgrow a float's exact integers (about 16.7 million): if all
        // 640 * 360 pixels matched, sumX would be about 73.6 million.
        double sumX = 0, sumY = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (difference(image.at(x, y), color) <= tolerance) {
                    ++count;
                    sumX += x;
                    sumY += y;
                }
        // With no match the mean is -1, a place no pixel has, and nothing is divided by zero.
        if (meanX != nullptr) *meanX = count > 0 ? static_cast<float>(sumX / count) : -1;
        if (meanY != nullptr) *meanY = count > 0 ? static_cast<float>(sumY / count) : -1;
        return count;
    }

    std::unique_ptr<Window> window_;
    // Lives as long as the test, so a key pressed in one poll() stays held in later ones until its
    // release arrives.
    InputState input_;
};

TEST_F(WindowTest, DrawsSkyLitGroundAndButton) {
    RenderFrame scene;
    const Color ground{0.30f, 0.65f, 0.30f, 1};
    // One unit high around y = -0.5, so its top lies at y = 0. It reaches from z = -20 to 40 and
    // so passes under the camera at z = -10, filling the bottom of the picture.
    scene.items.push_back(item(ShapeKind::Box, {0, -0.5f, 10}, {60, 1, 60}, ground));
    UiFrame ui;
    ui.widgets.push_back(button(1));
    frame(scene, ui);
    const Image image = screenshot("scene");
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);

    const Color top = image.at(kWidth / 2, 2);
    EXPECT_LT(difference(top, scene.skyTop), 0.05f);
    // A gradient: lower down the sky is nearer its bottom colour.
    const Color lower = image.at(kWidth / 8, kHeight * 2 / 5);
    EXPECT_LT(difference(lower, scene.skyBottom), difference(top, scene.skyBottom));

    // The ground's top faces the sun: lit, close to its own colour, still green.
    const Color lit = image.at(kWidth / 2, kHeight * 7 / 8);
    EXPECT_LT(difference(lit, ground), 0.2f);
    // The ground's own green leads its red and blue by 0.35. Asking for 0.2 leaves room for the
    // lighting to dim it, but not for it to turn grey.
    EXPECT_GT(lit.g, lit.r + 0.2f);
    EXPECT_GT(lit.g, lit.b + 0.2f);

    const PixelRect rect = layoutRect(ui.widgets[0].layout, kWidth, kHeight);
    const int cy = static_cast<int>(rect.y + rect.h / 2);
    // Twelve pixels in from the left edge at half height is plain button, clear of the rounded
    // corners and of the text in the middle.
    EXPECT_LT(difference(image.at(static_cast<int>(rect.x + 12), cy), theme::kButton), 0.03f);
    // Counts pixels in the text colour instead of comparing letter shapes, so the check does not
    // depend on which font was loaded.
    int textPixels = 0;
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.h); ++y)
        for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.w); ++x)
            textPixels += difference(image.at(x, y), theme::kButtonText) < 0.1f ? 1 : 0;
    EXPECT_GT(textPixels, 100) << "the button's text is missing";
}

TEST_F(WindowTest, WorldIsLeftHandedOnScreen) {
    // Where the box stands and where it should appear. `right` is looked at only when x is not 0,
    // and `up` only when it is true: a box at y = 2 is level with the camera and lands around the
    // middle row, on neither side for certain.
    struct Case {
        Vec3 position;
        bool right, up;
    };
    const Case cases[] = {
        {{3, 2, 0}, true, false},
        {{-3, 2, 0}, false, false},
        {{0, 5, 0}, false, true},
    };
    const Color red = Color::red();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "box at " << c.position.x << ", " << c.position.y);
        RenderFrame scene;  // camera at (0, 2, -10), looking along +z
        scene.items.push_back(item(ShapeKind::Box, c.position, {1, 1, 1}, red));
        frame(scene);
        const Image image = screenshot("handed");
        float meanX = 0, meanY = 0;
        // Half red with a tolerance of 0.5 accepts any amount of red as long as green and blue
        // stay at or below 0.5, so the box's lit and shaded faces both count. The sky has to fall
        // outside that range, or it would pull the mean towards the middle.
        ASSERT_GT(countNear(image, {0.5f, 0, 0, 1}, 0.5f, &meanX, &meanY), 50);
        if (c.position.x != 0) {
            EXPECT_EQ(meanX > kWidth / 2.0f, c.right);
        }
        if (c.up) {
            // Image rows count downwards, so higher in the world means a smaller y.
            EXPECT_LT(meanY, kHeight / 2.0f);
        }
    }
}

TEST_F(WindowTest, ThousandsOfSpheresTakeAFewDrawCalls) {
    RenderFrame scene;
    const Color orange{1.0f, 0.5f, 0.0f, 1};
    // A wall of 100 columns by 50 rows, 0.4 apart, spread over seven depths. The last sphere, i =
    // 4999, stands at x = 99 * 0.4 - 20 = 19.6, y = 49 * 0.4 - 8 = 11.6 and z = 15 + 1 = 16.
    for (int i = 0; i < 5000; ++i) {
        const float x = static_cast<float>(i % 100) * 0.4f - 20;
        const float y = static_cast<float>((i / 100) % 50) * 0.4f - 8;
        scene.items.push_back(
            item(ShapeKind::Sphere, {x, y, 15.0f + static_cast<float>(i % 7)}, {0.3f, 0.3f, 0.3f}, orange));
    }
    for (int i = 0; i < 20; ++i)
        scene.items.push_back(
            item(ShapeKind::Box, {static_cast<float>(i) - 10, -3, 5}, {0.5f, 0.5f, 0.5f}, {}));
    frame(scene);
    // A call for each object would make more than 5000, so this bound holds only if objects of the
    // same shape are drawn together.
    EXPECT_LE(window_->drawCalls(), 4);  // sky, spheres, boxes (and nothing for an empty UI)
    const Image image = screenshot("instanced");
    // Few calls must not mean few spheres: orange has to cover more than a twentieth of the
    // picture, 11520 pixels. The tolerance takes in the shading across each ball.
    EXPECT_GT(countNear(image, {0.8f, 0.4f, 0.0f, 1}, 0.3f), kWidth * kHeight / 20);
}

TEST_F(WindowTest, DropShadowsDarkenTheGroundUnderThemInOneCallAndHideBehindWhatStandsInFront) {
    const Color ground{0.30f, 0.65f, 0.30f, 1};
    RenderFrame scene;  // camera at (0, 2, -10), looking along +z
    scene.items.push_back(item(ShapeKind::Box, {0, -0.5f, 10}, {60, 1, 60}, ground));
    // A red wall between the camera and the right shadow.
    scene.items.push_back(item(ShapeKind::Box, {2, 0.5f, 1}, {1.5f, 1, 0.2f}, Color::red()));
    frame(scene);
    const Image bare = screenshot("no_shadow");
    // The same scene without shadows is the baseline, so the comparison below counts just what the
    // shadows add.
    const int calls = window_->drawCalls();

    // At y = 0.02 the shadow lies a little above the ground's top at y = 0, so the ground does not
    // hide it.
    scene.shadows.push_back({{-2, 0.02f, 4}, 1.0f, 0.6f});
    // The line from the eye (0, 2, -10) to this shadow meets the wall's front face, z = 0.9, at
    // about x = 1.56, y = 0.46. The wall spans x 1.25 to 2.75 and y 0 to 1, so it covers the
    // shadow's middle.
    scene.shadows.push_back({{2, 0.02f, 4}, 1.0f, 0.6f});
    frame(scene);
    EXPECT_EQ(window_->drawCalls(), calls + 1) << "every shadow in one call";
    const Image shaded = screenshot("shadows");
    // The left shadow's middle on screen (60 degrees of view, eye 14 in front of it and 1.98 above).
    const float f = kHeight / 2.0f / std::tan(30.0f * 3.14159265f / 180);
    // Perspective by hand: f is 180 / tan(30 degrees), about 311.8 pixels. The shadow is 2 to the
    // left at a distance of 14, so sx = 320 - 44.5, rounded to 275, and sy = 180 + 44.1, rounded
    // to 224.
    const int sx = static_cast<int>(std::lround(kWidth / 2.0f - 2 / 14.0f * f));
    const int sy = static_cast<int>(std::lround(kHeight / 2.0f + 1.98f / 14 * f));
    const Color middle = shaded.at(sx, sy), before = bare.at(sx, sy);
    EXPECT_LT(middle.g, before.g * 0.6f) << "darkened in the middle";
    EXPECT_GT(middle.g, 0.05f) << "a blend, not a black hole";
    // Sixty pixels at a distance of 14 are about 2.7 world units, which is well outside the
    // shadow.
    EXPECT_LT(difference(shaded.at(sx - 60, sy), bare.at(sx - 60, sy)), 0.02f) << "nothing beyond its rim";
    // The right one lies behind the wall, which is drawn as it was.
    EXPECT_GT(bare.at(kWidth - sx, sy).r, 0.5f) << "the wall is in the way";
    // The two shadows stand at x = -2 and x = 2, so the right one's middle is the left one's
    // mirrored across the picture: 640 - 275 = 365.
    EXPECT_LT(difference(shaded.at(kWidth - sx, sy), bare.at(kWidth - sx, sy)), 0.02f);
}

// A win panel that celebrates: confetti from its top edge and a popping title, for a moment after
// it appears, the same at the same moment in every run, and nothing of it afterwards.
TEST_F(WindowTest, ACelebratingPanelThrowsConfettiAndItsTitlePopsThenBothSettle) {
    UiWidget panel;
    panel.kind = UiWidget::Kind::Panel;
    panel.id = 1;
    panel.layout.anchorY = 0.65f;
    panel.layout.width = 400;
    panel.layout.height = 160;
    panel.color = {0.1f, 0.1f, 0.2f, 1};
    panel.celebrate = true;
    UiWidget title;
    title.kind = UiWidget::Kind::Label;
    title.id = 2;
    title.text = "You win!";
    title.color = {1, 1, 1, 1};
    // The title takes the panel's anchors, then its own height and font size, so it sits on the
    // panel and moves with it if the panel's layout changes.
    title.layout = panel.layout;
    title.layout.height = 80;
    title.layout.fontSize = 40;
    title.celebrate = true;
    const PixelRect box = layoutRect(panel.layout, kWidth, kHeight);
    // Draws the panel and title as they look a given time after appearing. The age is handed in
    // through shownSeconds, so no test time passes and moments can be asked for in any order.
    auto at = [&](float seconds, const std::string& name) {
        UiFrame ui;
        panel.shownSeconds = title.shownSeconds = seconds;
        ui.widgets = {panel, title};
        frame({}, ui);
        return screenshot(name);
    };
    // Ten seconds on, the celebration is long over; this picture is the reference the others are
    // compared with.
    const Image plain = at(10, "settled");
    const Image early = at(0.3f, "confetti");
    const Image again = at(0.3f, "confetti_again");
    EXPECT_EQ(early.rgb, again.rgb) << "a moment of the burst looks the same every time";
    EXPECT_EQ(at(1.7f, "after").rgb, plain.rgb) << "gone after a second and a half";

    // Above the panel the sky shows, but for the confetti.
    int pieces = 0;
    // Only the rows above the panel are searched. Nothing but sky is drawn there once settled, so
    // a pixel that differs clearly from the settled picture belongs to the burst.
    for (int y = 0; y < static_cast<int>(box.y); ++y)
        for (int x = 0; x < kWidth; ++x) pieces += difference(early.at(x, y), plain.at(x, y)) > 0.2f ? 1 : 0;
    EXPECT_GT(pieces, 300) << "a burst of confetti above the panel";

    // The title starts larger: more of it is lit.
    auto lit = [&](const Image& image) {
        // Red and blue both above 0.8 picks the white title out from the panel's 0.1, 0.1, 0.2.
        int n = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x)
                n += image.at(x, y).r > 0.8f && image.at(x, y).b > 0.8f ? 1 : 0;
        return n;
    };
    // At its very first moment the title must light more than one and a half times as many pixels
    // as at rest.
    EXPECT_GT(lit(at(0, "pop")), lit(plain) * 3 / 2);
}

// The pointer's state for one frame. `down` is whether it is held, not a change: presses and
// releases come from the difference between one step and the next.
struct PointerStep {
    float x, y;
    bool down;
};

TEST_F(WindowTest, PointerOnButtonsGivesPressReleaseClick) {
    const PixelRect rect = layoutRect(button(7).layout, kWidth, kHeight);
    const float bx = rect.x + rect.w / 2, by = rect.y + rect.h / 2;
    const float ox = 20, oy = kHeight - 20;  // outside any widget
    using K = UiEvent::Kind;
    // One frame is drawn for each step, and `expected` joins the events of all of them. In the
    // click case the second held step adds nothing, and the last step gives both Release and
    // Click.
    struct Case {
        const char* name;
        bool interactable;
        std::vector<PointerStep> steps;
        std::vector<K> expected;
    };
    const Case cases[] = {
        {"click",
         true,
         {{bx, by, false}, {bx, by, true}, {bx, by, true}, {bx, by, false}},
         {K::Press, K::Release, K::Click}},
        {"slide off before release",
         true,
         {{bx, by, false}, {bx, by, true}, {ox, oy, true}, {ox, oy, false}},
         {K::Press, K::Release}},
        {"press outside, release on it", true, {{ox, oy, true}, {bx, by, true}, {bx, by, false}}, {}},
        {"not interactable", false, {{bx, by, false}, {bx, by, true}, {bx, by, false}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiFrame ui;
        ui.widgets.push_back(button(7, c.interactable));
        // The cases share one window, so each starts with the pointer up and off the button, and
        // with one frame drawn in that state.
        window_->injectPointer(ox, oy, false);
        frame({}, ui);
        std::vector<K> seen;
        for (const PointerStep& step : c.steps) {
            window_->injectPointer(step.x, step.y, step.down);
            for (const UiEvent& e : frame({}, ui)) {
                EXPECT_EQ(e.widget, 7u);
                seen.push_back(e.kind);
            }
        }
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(WindowTest, SliderReportsTheNewValue) {
    UiFrame ui;
    ui.widgets.push_back(slider(3));
    const PixelRect rect = layoutRect(ui.widgets[0].layout, kWidth, kHeight);
    const float y = rect.y + rect.h / 2;
    frame({}, ui);
    window_->injectPointer(rect.x + rect.w * 0.9f, y, true);
    // Pressing on the track is enough to move the value there, without a drag, and gives a single
    // Slide with no Press beside it.
    std::vector<UiEvent> events = frame({}, ui);
    window_->injectPointer(rect.x + rect.w * 0.9f, y, false);
    frame({}, ui);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, UiEvent::Kind::Slide);
    EXPECT_EQ(events[0].widget, 3u);
    // A range instead of exactly 0.9, so the test does not fix how the track's ends map to values.
    EXPECT_GT(events[0].value, 0.8f);
    EXPECT_LE(events[0].value, 1.0f);
}

// Queues a touch event for the next poll. SDL gives finger positions as fractions of the window,
// so pixels are divided by its size: x = 320 becomes 0.5. The device id matters too, because SDL
// marks touches it makes from a mouse with a special one.
void pushFinger(Uint32 type, float x, float y, SDL_FingerID finger = 1, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x / kWidth;
    e.tfinger.y = y / kHeight;
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}

TEST_F(WindowTest, FingerOnButtonGivesPressAndRelease) {
    UiFrame ui;
    ui.widgets.push_back(button(5));
    const PixelRect rect = layoutRect(ui.widgets[0].layout, kWidth, kHeight);
    const float bx = rect.x + rect.w / 2, by = rect.y + rect.h / 2;
    using K = UiEvent::Kind;
    auto kinds = [](const std::vector<UiEvent>& events) {
        std::vector<K> out;
        for (const UiEvent& e : events) out.push_back(e.kind);
        return out;
    };
    // The button has to be on screen before the finger lands, since a touch is matched against the
    // frame last drawn.
    frame({}, ui);
    pushFinger(SDL_FINGERDOWN, bx, by);
    EXPECT_EQ(kinds(frame({}, ui)), std::vector<K>{K::Press});
    EXPECT_TRUE(kinds(frame({}, ui)).empty()) << "a held finger keeps the button down";
    pushFinger(SDL_FINGERUP, bx, by);
    EXPECT_EQ(kinds(frame({}, ui)), (std::vector<K>{K::Release, K::Click}));

    // A tap quicker than a frame still presses for one frame.
    pushFinger(SDL_FINGERDOWN, bx, by);
    pushFinger(SDL_FINGERUP, bx, by);
    EXPECT_EQ(kinds(frame({}, ui)), std::vector<K>{K::Press});
    EXPECT_EQ(kinds(frame({}, ui)), (std::vector<K>{K::Release, K::Click}));
}

// A scrolling grid as the engine places it: a panel with a button cell, both placed, the cell clipped.
UiFrame scrollingGrid(PixelRect view, PixelRect cell) {
    UiFrame ui;
    UiWidget grid;
    grid.kind = UiWidget::Kind::Panel;
    grid.id = 1;
    // A placed widget carries its final pixel rectangle in `rect`; the layout that button() filled
    // in does not decide where it goes.
    grid.placed = true;
    grid.rect = view;
    grid.scrolls = true;
    UiWidget b = button(2);
    b.placed = true;
    b.rect = cell;
    b.clipped = true;
    b.clip = view;
    ui.widgets = {grid, b};
    return ui;
}

// Dragged further than a tap wanders, by the mouse or a finger, a grid scrolls and the button the
// drag started on is not clicked; a short press still clicks; the wheel scrolls too.
TEST_F(WindowTest, DraggingAGridScrollsItInsteadOfClickingTheButtonUnderIt) {
    const PixelRect view{100, 100, 400, 300}, cell{120, 120, 160, 80};
    const UiFrame ui = scrollingGrid(view, cell);
    const float x = cell.x + 40, y = cell.y + 40;
    using K = UiEvent::Kind;
    struct Case {
        const char* name;
        bool finger;
        // How far the pointer moves while held, in pixels. Moving 4 still counts as a tap, while
        // 60 is a drag; `click` says which of the two is expected.
        float moveY;
        bool click;
    };
    const Case cases[] = {{"mouse drag", false, -60, false},
                          {"mouse tap", false, -4, true},
                          {"finger drag", true, -60, false},
                          {"finger tap", true, -4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_->injectPointer(20, 20, false);
        frame({}, ui);
        std::vector<UiEvent> seen;
        auto add = [&](const std::vector<UiEvent>& events) {
            // Gathers the events of all the frames, because the scrolling and the click are judged
            // over the whole gesture.
            seen.insert(seen.end(), events.begin(), events.end());
        };
        if (c.finger) {
            pushFinger(SDL_FINGERDOWN, x, y);
            add(frame({}, ui));
            pushFinger(SDL_FINGERMOTION, x, y + c.moveY);
            add(frame({}, ui));
            pushFinger(SDL_FINGERUP, x, y + c.moveY);
            add(frame({}, ui));
            // One frame more than the mouse gets, so that anything a touch leaves for the
            // following draw is counted as well.
            add(frame({}, ui));
        } else {
            window_->injectPointer(x, y, true);
            add(frame({}, ui));
            window_->injectPointer(x, y + c.moveY, true);
            add(frame({}, ui));
            window_->injectPointer(x, y + c.moveY, false);
            add(frame({}, ui));
        }
        float scrolled = 0;
        bool clicked = false;
        for (const UiEvent& e : seen) {
            if (e.kind == K::Scroll) {
                EXPECT_EQ(e.widget, 1u);
                scrolled += e.value;
            }
            clicked = clicked || (e.kind == K::Click && e.widget == 2u);
        }
        EXPECT_EQ(clicked, c.click);
        // The full distance must arrive: a move of -60 scrolls by 60, with nothing lost to the
        // stretch in which it could still have been a tap. A tap must not scroll at all.
        EXPECT_FLOAT_EQ(scrolled, c.click ? 0 : -c.moveY);  // dragged up: the content moves up
    }
    // The pointer rests at (400, 300), inside the grid but away from the button, so the wheel has
    // the grid under it.
    window_->injectPointer(view.x + 300, view.y + 200, false);
    frame({}, ui);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;  // towards the player: further down the list
    wheel.wheel.preciseY = -1;
    SDL_PushEvent(&wheel);
    bool scrolledDown = false;
    for (const UiEvent& e : frame({}, ui))
        scrolledDown = scrolledDown || (e.kind == K::Scroll && e.value > 0);
    EXPECT_TRUE(scrolledDown);
}

struct Spot {
    float x, y;
};

// Works from the layout, so it suits widgets placed by their anchors and not those given a
// rectangle of their own, as in scrollingGrid.
Spot centreOf(const UiWidget& widget) {
    const PixelRect r = layoutRect(widget.layout, kWidth, kHeight);
    return {r.x + r.w / 2, r.y + r.h / 2};
}

UiWidget buttonAt(std::uint32_t id, float anchorX, float anchorY, bool interactable = true) {
    UiWidget w = button(id, interactable);
    w.layout.anchorX = anchorX;
    w.layout.anchorY = anchorY;
    w.layout.width = 240;
    w.layout.height = 120;
    return w;
}

// A phone's play screen: "<" (1) and ">" (2) low on either side, a greyed-out button (3) above.
UiFrame thumbControls() {
    UiFrame ui;
    ui.widgets.push_back(buttonAt(1, 0.2f, 0.85f));
    ui.widgets.push_back(buttonAt(2, 0.8f, 0.85f));
    ui.widgets.push_back(buttonAt(3, 0.5f, 0.35f, false));
    return ui;
}

using Seen = std::vector<std::pair<UiEvent::Kind, std::uint32_t>>;

// Keeps kind and widget and drops the value, so a whole frame's events can be compared at once,
// order included.
Seen seen(const std::vector<UiEvent>& events) {
    Seen out;
    for (const UiEvent& e : events) out.emplace_back(e.kind, e.widget);
    return out;
}

TEST_F(WindowTest, EachFingerWorksItsOwnButton) {
    const UiFrame ui = thumbControls();
    // A finger goes onto a widget by id; 0 is empty screen.
    auto spot = [&](std::uint32_t id) {
        for (const UiWidget& w : ui.widgets)
            if (w.id == id) return centreOf(w);
        return Spot{20, 20};
    };
    using K = UiEvent::Kind;
    struct Touch {
        Uint32 type;
        SDL_FingerID finger;
        std::uint32_t on;
    };
    // One step of a case: the touches queued before a draw and exactly what that draw must report,
    // in order. An empty `expected` means that silence is required.
    struct Frame {
        std::vector<Touch> touches;  // before the frame
        Seen expected;               // from its draw
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    constexpr Uint32 D = SDL_FINGERDOWN, M = SDL_FINGERMOTION, U = SDL_FINGERUP;
    const Case cases[] = {
        {"hold one button, tap another with a second finger",
         {{{{D, 1, 1}}, {{K::Press, 1}}},
          {{{D, 2, 2}}, {{K::Press, 2}}},
          {{{U, 2, 2}}, {{K::Release, 2}, {K::Click, 2}}},
          {{}, {}},
          {{{U, 1, 1}}, {{K::Release, 1}, {K::Click, 1}}}}},
        {"two fingers down and up in the same frames",
         {{{{D, 1, 1}, {D, 2, 2}}, {{K::Press, 1}, {K::Press, 2}}},
          {{{U, 2, 2}, {U, 1, 1}}, {{K::Release, 2}, {K::Click, 2}, {K::Release, 1}, {K::Click, 1}}}}},
        {"sliding off keeps the button pressed until the finger lifts",
         {{{{D, 1, 1}}, {{K::Press, 1}}},
          {{{M, 1, 0}}, {}},
          {{{M, 1, 2}}, {}},  // passing over another button presses nothing
          {{{U, 1, 2}}, {{K::Release, 1}}}}},
        {"sliding off and back, lifting on it",
         {{{{D, 1, 1}}, {{K::Press, 1}}},
          {{{M, 1, 0}}, {}},
          {{{M, 1, 1}, {U, 1, 1}}, {{K::Release, 1}, {K::Click, 1}}}}},
        {"greyed-out button and empty screen", {{{{D, 1, 3}, {D, 2, 0}}, {}}, {{{U, 1, 3}, {U, 2, 0}}, {}}}},
        {"landing beside a button, lifting on it", {{{{D, 1, 0}}, {}}, {{{M, 1, 1}}, {}}, {{{U, 1, 1}}, {}}}},
        {"a second finger on a held button adds nothing",
         {{{{D, 1, 1}}, {{K::Press, 1}}},
          {{{D, 2, 1}}, {}},
          {{{U, 2, 1}}, {}},
          {{{U, 1, 1}}, {{K::Release, 1}, {K::Click, 1}}}}},
        {"a tap quicker than a frame keeps its place in line",
         {{{{D, 1, 1}, {U, 1, 1}, {D, 2, 2}}, {{K::Press, 1}}},
          {{}, {{K::Release, 1}, {K::Click, 1}, {K::Press, 2}}},
          {{{U, 2, 2}}, {{K::Release, 2}, {K::Click, 2}}}}},
    };
    // The cases run in one window, so a new case must lift each finger it puts down and leave no
    // event waiting for a later frame; otherwise it would disturb the next case. The quick tap
    // shows such waiting: the second finger's press comes a frame late, after the first finger's
    // release and click.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame({}, ui);  // fingers hit what was last drawn
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "frame " << i + 1);
            for (const Touch& t : c.frames[i].touches)
                pushFinger(t.type, spot(t.on).x, spot(t.on).y, t.finger);
            EXPECT_EQ(seen(frame({}, ui)), c.frames[i].expected);
        }
    }
}

TEST_F(WindowTest, ButtonsHeldByFingersLookPressed) {
    const UiFrame ui = thumbControls();
    const PixelRect left = layoutRect(ui.widgets[0].layout, kWidth, kHeight);
    const PixelRect right = layoutRect(ui.widgets[1].layout, kWidth, kHeight);
    // Inside each button, clear of its rounded corners and its text.
    auto fill = [](const Image& image, const PixelRect& r) {
        return image.at(static_cast<int>(r.x + 8), static_cast<int>(r.y + r.h / 2));
    };
    frame({}, ui);
    pushFinger(SDL_FINGERDOWN, centreOf(ui.widgets[0]).x, centreOf(ui.widgets[0]).y);
    frame({}, ui);
    Image image = screenshot("held");
    // The tolerance only tells held from free if the two theme colours differ by at least 0.06 in
    // some channel.
    EXPECT_LT(difference(fill(image, left), theme::kButtonPressed), 0.03f);
    EXPECT_LT(difference(fill(image, right), theme::kButton), 0.03f);
    // The finger lifts over empty screen, and the button must still return to its plain look.
    pushFinger(SDL_FINGERUP, 20, 20);
    frame({}, ui);
    image = screenshot("let_go");
    EXPECT_LT(difference(fill(image, left), theme::kButton), 0.03f);
}

// Queues the kind of mouse event SDL makes from a touch, recognisable by SDL_TOUCH_MOUSEID. Motion
// and button events use different members of the SDL_Event union, hence the two branches. Unlike
// finger positions, these are whole pixels.
void pushTouchMouse(Uint32 type, Spot at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = SDL_TOUCH_MOUSEID;
        e.motion.x = static_cast<Sint32>(at.x);
        e.motion.y = static_cast<Sint32>(at.y);
    } else {
        e.button.which = SDL_TOUCH_MOUSEID;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
    }
    SDL_PushEvent(&e);
}

TEST_F(WindowTest, TouchIsNotAlsoTheMouse) {
    // Read once the window is open, because the setting is expected to have been made by then.
    // "unset" gives a readable failure message if the hint has no value.
    const char* hint = SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS);
    EXPECT_STREQ(hint != nullptr ? hint : "unset", "0") << "SDL would turn each touch into a click too";
    const UiFrame ui = thumbControls();
    const Spot a = centreOf(ui.widgets[0]);
    using K = UiEvent::Kind;
    frame({}, ui);

    // A tap with the mouse copies SDL makes of it where touch is a mouse too.
    pushTouchMouse(SDL_MOUSEMOTION, a);
    pushFinger(SDL_FINGERDOWN, a.x, a.y);
    pushTouchMouse(SDL_MOUSEBUTTONDOWN, a);
    EXPECT_EQ(seen(frame({}, ui)), (Seen{{K::Press, 1}}));
    // A further frame with nothing new must stay silent: touch events can be put off to the next
    // draw, so a doubled press might otherwise show up only here.
    EXPECT_EQ(seen(frame({}, ui)), Seen{});
    pushFinger(SDL_FINGERUP, a.x, a.y);
    pushTouchMouse(SDL_MOUSEBUTTONUP, a);
    EXPECT_EQ(seen(frame({}, ui)), (Seen{{K::Release, 1}, {K::Click, 1}}));
    EXPECT_EQ(seen(frame({}, ui)), Seen{});

    // And the other way round: a mouse reported as a finger too is only the mouse.
    pushFinger(SDL_FINGERDOWN, a.x, a.y, 1, SDL_MOUSE_TOUCHID);
    EXPECT_EQ(seen(frame({}, ui)), Seen{});
    pushFinger(SDL_FINGERUP, a.x, a.y, 1, SDL_MOUSE_TOUCHID);
    EXPECT_EQ(seen(frame({}, ui)), Seen{});
}

TEST_F(WindowTest, AFingerDragsASliderWhileAnotherHoldsAButton) {
    UiFrame ui = thumbControls();
    ui.widgets.push_back(slider(4));
    const PixelRect track = layoutRect(ui.widgets.back().layout, kWidth, kHeight);
    const float y = track.y + track.h / 2;
    auto at = [&](float fraction) { return track.x + track.w * fraction; };
    const Spot a = centreOf(ui.widgets[0]);
    using K = UiEvent::Kind;
    frame({}, ui);

    pushFinger(SDL_FINGERDOWN, a.x, a.y, 1);
    EXPECT_EQ(seen(frame({}, ui)), (Seen{{K::Press, 1}}));
    pushFinger(SDL_FINGERDOWN, at(0.9f), y, 2);
    std::vector<UiEvent> events = frame({}, ui);
    // Fatal, because events[0] is read next and an empty list has none.
    ASSERT_EQ(seen(events), (Seen{{K::Slide, 4}}));
    EXPECT_GT(events[0].value, 0.8f);
    pushFinger(SDL_FINGERMOTION, at(0.4f), y, 2);
    events = frame({}, ui);
    ASSERT_EQ(seen(events), (Seen{{K::Slide, 4}}));
    EXPECT_NEAR(events[0].value, 0.4f, 0.1f);
    pushFinger(SDL_FINGERUP, at(0.4f), y, 2);
    pushFinger(SDL_FINGERUP, a.x, a.y, 1);
    // Both fingers lifted before this draw, yet only the button reports it: letting go of a slider
    // gives no event.
    EXPECT_EQ(seen(frame({}, ui)), (Seen{{K::Release, 1}, {K::Click, 1}}));
}

// The desktop mouse moving meanwhile (on X, any window mapped or unmapped under it) must not
// take the slider from the finger that drags it.
TEST_F(WindowTest, TheDesktopMouseNeverTakesASliderFromTheFingerDraggingIt) {
    UiFrame ui = thumbControls();
    ui.widgets.push_back(slider(4));
    const PixelRect track = layoutRect(ui.widgets.back().layout, kWidth, kHeight);
    const float y = track.y + track.h / 2;
    auto at = [&](float fraction) { return track.x + track.w * fraction; };
    // Mouse 0 is an ordinary mouse id, not SDL_TOUCH_MOUSEID, so this motion cannot be dismissed
    // as a copy of the touch.
    auto pushMouse = [](float mouseX, float mouseY) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = 0;
        e.motion.x = static_cast<Sint32>(mouseX);
        e.motion.y = static_cast<Sint32>(mouseY);
        SDL_PushEvent(&e);
    };
    using K = UiEvent::Kind;
    frame({}, ui);
    pushFinger(SDL_FINGERDOWN, at(0.9f), y, 2);
    pushMouse(10, 10);
    std::vector<UiEvent> events = frame({}, ui);
    ASSERT_EQ(seen(events), (Seen{{K::Slide, 4}}));
    EXPECT_GT(events[0].value, 0.8f);
    pushFinger(SDL_FINGERMOTION, at(0.4f), y, 2);
    // The mouse comes last and lies on the track itself, at a tenth of its length. If it took over
    // the slider, the value would be near 0.1 instead of the finger's 0.4.
    pushMouse(at(0.1f), y);
    events = frame({}, ui);
    ASSERT_EQ(seen(events), (Seen{{K::Slide, 4}}));
    EXPECT_NEAR(events[0].value, 0.4f, 0.1f);
    pushFinger(SDL_FINGERUP, at(0.4f), y, 2);
    EXPECT_EQ(seen(frame({}, ui)), Seen{});
}

// The scancode is looked up from the key code, so the two agree as they do in an event from a real
// keyboard.
void pushKey(Uint32 type, SDL_Keycode code) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    SDL_PushEvent(&e);
}

TEST_F(WindowTest, KeysAndWindowEventsReachTheGame) {
    const std::pair<SDL_Keycode, Key> keys[] = {
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},
        {SDLK_UP, Key::Up},
        {SDLK_DOWN, Key::Down},
        {SDLK_SPACE, Key::Space},
        {SDLK_RETURN, Key::Enter},
        {SDLK_a, Key::A},
        {SDLK_d, Key::D},
        {SDLK_z, Key::Z},
        {SDLK_F3, Key::F3},
        {SDLK_F12, Key::F12},
        {SDLK_AC_BACK, Key::Escape},  // a phone's back key
    };
    for (const auto& [code, key] : keys) {
        SCOPED_TRACE(SDL_GetKeyName(code));
        // Opens a new input frame before the press and again before the release, so each is judged
        // in a frame of its own.
        input_.beginFrame();
        pushKey(SDL_KEYDOWN, code);
        const WindowEvents down = poll();
        EXPECT_TRUE(input_.key(key));
        // Compared with the key and not just checked for true, so the other keys in the table are
        // also shown not to ask for a screenshot or, below, the overlay.
        EXPECT_EQ(down.screenshotKey, key == Key::F12);
        EXPECT_EQ(down.overlayKey, key == Key::F3);
        // Escape and the back key are in the table too: neither may close the window.
        EXPECT_FALSE(down.quit);
        input_.beginFrame();
        pushKey(SDL_KEYUP, code);
        poll();
        EXPECT_FALSE(input_.key(key));
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(poll().quit);
}

TEST_F(WindowTest, GamepadStickDpadAndJump) {
    // SDL drops pad events while no window has focus, and a test window may never get it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Returns a device index, or a negative number where SDL cannot make a virtual pad; then the
    // test is skipped, not failed.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) GTEST_SKIP() << "no virtual gamepad: " << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    poll();  // the window opens the pad as it arrives

    struct Case {
        const char* name;
        Sint16 stick;
        int button;  // held with the stick, or -1
        float expected;
    };
    // The stick value is stretched past its dead zone: -19660 is 0.6 of the way left but reads as
    // -0.5, which is what a dead zone of 0.2 gives, (0.6 - 0.2) / (1 - 0.2). At 5000, about 0.15
    // of the way, the stick is still inside it and reads 0.
    const Case cases[] = {
        {"stick inside the dead zone", 5000, -1, 0.0f},
        {"stick full right", 32767, -1, 1.0f},
        {"stick half left", -19660, -1, -0.5f},
        {"d-pad left", 0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1.0f},
        {"d-pad right", 0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in each case, zero included, so the d-pad cases do not inherit the stick position of
        // the case before.
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.stick);
        if (c.button >= 0) SDL_JoystickSetVirtualButton(pad, c.button, 1);
        input_.beginFrame();
        poll();
        EXPECT_NEAR(input_.axisRaw("Horizontal"), c.expected, 0.02f);
        if (c.button >= 0) SDL_JoystickSetVirtualButton(pad, c.button, 0);
        // Setting a virtual button only changes the pad's state; this poll carries the release
        // into input_ before the next case starts.
        poll();
    }
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    input_.beginFrame();
    poll();
    EXPECT_TRUE(input_.button("Jump"));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    input_.beginFrame();
    poll();
    EXPECT_FALSE(input_.button("Jump"));

    // The test's own handle is closed before the device goes away, and the last poll lets the
    // window take in the removal while the test still runs.
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
    poll();
}

TEST_F(WindowTest, ScreenshotFailuresAreReported) {
    std::string error;
    // SetUp opens the window without drawing, so there is no picture to save yet.
    EXPECT_FALSE(window_->saveScreenshot(::testing::TempDir() + "before_any_frame.png", error));
    EXPECT_NE(error.find("no frame"), std::string::npos) << error;
    frame();
    // Emptied so that the check below reads the message of the second call and not what the first
    // one left.
    error.clear();
    const std::string bad = ::testing::TempDir() + "no/such/folder/shot.png";
    EXPECT_FALSE(window_->saveScreenshot(bad, error));
    EXPECT_NE(error.find(bad), std::string::npos) << error;
}

TEST(WindowOpen, UnreadableFontsFallBackToTheBuiltInOne) {
    const std::string junk = ::testing::TempDir() + "not_a_font.ttf";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before a window tries to load it.
    std::ofstream(junk) << "this is not a font file at all";
    for (const std::string& path : {junk, std::string("no-such-font.ttf")}) {
        SCOPED_TRACE(path);
        WindowOptions options;
        options.width = 320;
        options.height = 180;
        options.fontPath = path;
        auto window = test::openTestWindow(options, test::WindowPlace::Display);
        if (!window) return;
        UiFrame ui;
        ui.widgets.push_back(button(1));
        std::vector<UiEvent> events;
        window->draw({}, ui, {}, true, events);
        // The sky alone takes one call, so more than one means that the button or the overlay was
        // drawn too, even though the requested font could not be used.
        EXPECT_GT(window->drawCalls(), 1);
    }
}

}  // namespace
}  // namespace barrage
