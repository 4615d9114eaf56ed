// The test advert in a real window: opened by the level's ad button, drawn over the game with its
// countdown, skipped with the pointer, and closed with a finger once the countdown has run out.
// Everything waits on frames and dumped state, never on the clock.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "engine/input/input_recorder.h"
#include "engine/input/script_player.h"
#include "engine/window/window_runner.h"
#include "game/player/movement.h"
#include "tests/support/test_support.h"
#include "tests/support/test_window.h"

namespace barrage {
namespace {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// A screenshot as three bytes a pixel, row after row from the top. at() cuts fractions off and
// checks no range, so the point must lie inside a loaded picture: with w 800, at(10.7, 2) reads
// from byte (2 * 800 + 10) * 3 = 4830.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    Rgb at(float x, float y) const {
        const unsigned char* p = &px[(std::size_t(y) * w + std::size_t(x)) * 3];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
};

// Each channel may be off by less than 0.08, about 20 steps of 255.
bool near(Rgb c, float r, float g, float b) {
    return std::fabs(c.r - r) < 0.08f && std::fabs(c.g - g) < 0.08f && std::fabs(c.b - b) < 0.08f;
}
// Cannot hold together with disabledGrey: that one accepts blue only below 0.58, and this one
// wants more than 0.6.
bool buttonBlue(Rgb c) { return c.b > 0.6f && c.r < 0.35f && c.b > c.g + 0.2f; }
bool disabledGrey(Rgb c) { return near(c, 0.46f, 0.47f, 0.50f); }

// SDL gives touch positions as fractions of the window, so pixels are divided by its size: 400 in
// a window 800 wide becomes 0.5. The event waits in SDL's queue until a later frame picks it up,
// and the fixed finger id ties an up to its down.
void pushFinger(Window& window, Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = x / static_cast<float>(window.width());
    e.tfinger.y = y / static_cast<float>(window.height());
    e.tfinger.pressure = type == SDL_FINGERUP ? 0 : 1;
    SDL_PushEvent(&e);
}

class AdvertWindow : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions options;
        options.vsync = false;
        options.fontPath = std::string(BARRAGE_BINARY_DIR) + "/assets/fonts/DejaVuSans.ttf";
        window_ = test::openTestWindow(options, test::WindowPlace::Display);
        // The test is already skipped or failed here, so GoogleTest does not run its body and the
        // null runner_ is never used.
        if (!window_) return;
        t_.loadShipped(1);
        WindowRunOptions run;
        run.interactive = false;  // other windows on the display may take the focus
        // With a fixed step, frame limits stand for game time: 60 frames are one second, however
        // long they take to draw.
        run.fixedDt = 1.0f / 60.0f;
        run.recorder = &recorder_;
        runner_ = std::make_unique<WindowRunner>(t_.engine(), *window_, run);
    }

    // The rectangles are asked for at the window's present size, because tap(), pushFinger() and
    // the pixel checks use them as window positions.
    std::string dump() {
        DumpOptions d;
        d.withRects = true;
        d.windowWidth = window_->width();
        d.windowHeight = window_->height();
        d.minButtonPx = kMinButtonDp * window_->dpScale();
        return t_.engine().dump(d);
    }
    // The [^}]* keeps the match inside one dumped object, so the rectangle of a later object is
    // not taken by mistake. `before` is used as regex text, and `r` stays as it was when nothing
    // matches.
    static bool rectIn(const std::string& text, const std::string& before, Rect& r) {
        std::regex re(before + "[^}]*\"rect\":\\[([-0-9.e]+),([-0-9.e]+),([-0-9.e]+),([-0-9.e]+)\\]");
        std::smatch m;
        if (!std::regex_search(text, m, re)) return false;
        r = {std::stof(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4])};
        return true;
    }
    // A miss records a failure but does not stop the test: the caller then gets a Rect of zeros.
    // advertButton() does the same, searching by name instead of path.
    Rect objectRect(const std::string& path) {
        Rect r;
        EXPECT_TRUE(rectIn(dump(), "\"path\":\"" + path + "\"", r)) << path;
        return r;
    }
    Rect advertButton(const std::string& name) {
        Rect r;
        EXPECT_TRUE(rectIn(dump(), "\"name\":\"" + name + "\"", r)) << name;
        return r;
    }
    bool advertShown() { return dump().find("\"advert\":") != std::string::npos; }
    // Gives -1 when the dump has no countdown, which keeps a missing advert apart from a countdown
    // that has reached 0.
    float secondsLeft() {
        std::smatch m;
        std::string d = dump();
        if (!std::regex_search(d, m, std::regex("\"secondsLeft\":([-0-9.e]+)"))) return -1;
        return std::stof(m[1]);
    }
    // Frames until `done`, at most `limit` of them.
    template <class F>
    bool framesUntil(F done, int limit = 60) {
        // The condition is checked before each frame and once more after the last, so one that
        // already holds runs no frame, and a limit of 60 allows 60 frames and 61 checks. A runner
        // that stops early counts as a failed wait.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (!runner_->frame()) return false;
        }
        return done();
    }
    // Press and release get a frame each, so the press has been handled before the release
    // arrives.
    void tap(const Rect& r) {
        window_->injectPointer(r.cx(), r.cy(), true);
        runner_->frame();
        window_->injectPointer(r.cx(), r.cy(), false);
        runner_->frame();
    }
    Picture screenshot(const std::string& name) {
        const std::string path = ::testing::TempDir() + "advert_" + name + ".png";
        std::string error;
        EXPECT_TRUE(window_->saveScreenshot(path, error)) << error;
        Picture p;
        int n = 0;
        // Asking for three channels drops any alpha and matches the step of 3 in at(). A file that
        // cannot be decoded gives null and leaves px empty, which the test checks before sampling.
        unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
        if (data) p.px.assign(data, data + std::size_t(p.w) * p.h * 3);
        stbi_image_free(data);
        return p;
    }

    // The order matters at the end: runner_ was handed the engine, the window and the recorder,
    // and being declared last it is destroyed first.
    test::TestEngine t_;
    std::unique_ptr<Window> window_;
    InputRecorder recorder_;
    std::unique_ptr<WindowRunner> runner_;
};

TEST_F(AdvertWindow, SkipGivesNothingAndCloseAfterTheCountdownRewards) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner_->frame());
    const Rect adButton = objectRect("Canvas/Watch ad");

    // Skip: the advert goes, nothing is granted, the button stays.
    tap(adButton);
    ASSERT_TRUE(framesUntil([&] { return advertShown(); })) << dump();
    tap(advertButton("Skip"));
    ASSERT_TRUE(framesUntil([&] { return !advertShown(); })) << dump();
    // One more frame, so that a reward granted just after the advert closes would show as well.
    runner_->frame();
    // `add` is reached without an object, so the engines of this process share one value, the
    // replay below included.
    EXPECT_EQ(game::Movement::add, 0);
    ASSERT_TRUE(t_.find("Canvas/Watch ad").alive());

    // Again, watched to the end this time.
    tap(adButton);
    ASSERT_TRUE(framesUntil([&] { return advertShown(); })) << dump();
    runner_->frame();
    const float early = secondsLeft();
    // The early finger below takes five frames, so the countdown must have clearly more than that
    // left.
    ASSERT_GT(early, 1.0f);
    Picture counting = screenshot("counting");
    ASSERT_FALSE(counting.px.empty());
    const Rect skip = advertButton("Skip");
    Rect close = advertButton("Close");
    // The card over the game (its purple fills the centre), Skip ready and Close still grey.
    EXPECT_TRUE(near(counting.at(counting.w / 2.0f - 300, counting.h / 2.0f), 0.55f, 0.18f, 0.62f));
    // Sampling 12 pixels in from the left edge, not at the centre, keeps clear of a caption in the
    // middle.
    EXPECT_TRUE(buttonBlue(counting.at(skip.x + 12, skip.cy())));
    EXPECT_TRUE(disabledGrey(counting.at(close.x + 12, close.cy())));
    // The game's controls are under the dark cover.
    const Rect jump = objectRect("Canvas/Controls/Jump");
    EXPECT_FALSE(buttonBlue(counting.at(jump.x + 12, jump.cy())));

    // A finger on Close before the countdown is over does nothing.
    pushFinger(*window_, SDL_FINGERDOWN, close.cx(), close.cy());
    runner_->frame();
    pushFinger(*window_, SDL_FINGERUP, close.cx(), close.cy());
    // A close that came a few frames late would be caught here, and the countdown gets time to
    // move for the check after it.
    for (int i = 0; i < 4; ++i) runner_->frame();
    EXPECT_TRUE(advertShown());
    EXPECT_LT(secondsLeft(), early) << "the countdown runs";

    // 400 frames are about 6.7 seconds of game time. The wait needs exactly 0, so an advert that
    // vanished, read as -1, does not end it.
    ASSERT_TRUE(framesUntil([&] { return secondsLeft() == 0; }, 400)) << dump();
    runner_->frame();
    Picture ready = screenshot("ready");
    // Skip is gone by now, so the place of Close is read again instead of relying on the old
    // layout.
    close = advertButton("Close");
    EXPECT_TRUE(buttonBlue(ready.at(close.x + 12, close.cy())));
    EXPECT_EQ(dump().find("\"name\":\"Skip\""), std::string::npos) << "nothing left to skip";

    pushFinger(*window_, SDL_FINGERDOWN, close.cx(), close.cy());
    runner_->frame();
    pushFinger(*window_, SDL_FINGERUP, close.cx(), close.cy());
    ASSERT_TRUE(framesUntil([&] { return !advertShown(); })) << dump();
    runner_->frame();
    EXPECT_EQ(game::Movement::add, 2);
    EXPECT_FALSE(t_.find("Canvas/Watch ad").alive());
    EXPECT_EQ(t_.part<Label>("Canvas/Plus").text(), "Plus :2");

    // The session as recorded: the advert's buttons are the script's ad lines.
    const std::string script = recorder_.script().toText();
    EXPECT_NE(script.find("ad skip"), std::string::npos) << script;
    EXPECT_NE(script.find("ad finish"), std::string::npos) << script;
    // The replay runs to this same frame count, so both sessions are compared after equally many
    // frames.
    const std::uint64_t frames = t_.engine().frame();
    test::TestEngine replay;
    replay.loadShipped(1);
    ScriptPlayer player(InputScript::parse(script, "recording"));
    // The second engine has no window or pointer: the recorded lines are its only input. They are
    // fed by the engine's own frame number, the one the recording counts in.
    while (replay.engine().frame() < frames) {
        FrameInput in;
        player.feed(in, replay.engine().frame());
        replay.frame(in);
    }
    EXPECT_EQ(game::Movement::add, 2);
    EXPECT_FALSE(replay.find("Canvas/Watch ad").alive());
}

}  // namespace
}  // namespace barrage
