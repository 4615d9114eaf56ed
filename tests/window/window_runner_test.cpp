// The window loop: standing still in the background, and recordings that replay headless.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "engine/input/script_player.h"
#include "engine/window/window_runner.h"
#include "tests/support/test_support.h"
#include "tests/support/test_window.h"

namespace barrage {
namespace {

// Finds the newest window by asking SDL about the ids 1 to 255 in turn and keeping the last one
// that answers. SDL hands out rising ids, so the highest live id belongs to the window opened
// last; 0 means none was found.
std::uint32_t latestWindowId() {
    std::uint32_t found = 0;
    for (std::uint32_t id = 1; id < 256; ++id)
        if (SDL_GetWindowFromID(id)) found = id;
    return found;
}

// Queues the event and no more: nothing reacts until the next runner.frame() reads the queue, so a
// test pushes first and then steps the loop.
void pushWindowEvent(std::uint8_t kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.windowID = latestWindowId();
    SDL_PushEvent(&e);
}

TEST(WindowRunner, InTheBackgroundTimeStandsStillAndAudioPausesUntilFocusReturns) {
    auto window = test::openTestWindow();
    if (!window) return;
    test::TestEngine t;
    t.loadShipped(1);
    WindowRunner runner(t.engine(), *window, {});
    ASSERT_TRUE(runner.interactive());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner.frame());
    std::uint64_t frame = t.engine().frame();
    const double time = t.engine().gameTime();
    Vec3 player = t.object("Player").position();
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(runner.frame());
    // One frame in which no time passes lets go of what was held; then nothing runs.
    EXPECT_EQ(t.engine().frame(), frame + 1);
    EXPECT_EQ(t.engine().gameTime(), time);
    EXPECT_EQ(t.object("Player").position(), player);
    EXPECT_TRUE(t.engine().audioPaused());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(runner.frame());
    EXPECT_EQ(t.engine().frame(), frame + 2);
    EXPECT_FALSE(t.engine().audioPaused());
}

// Tests and scripted runs share a display with other windows: said so, they go on without the focus.
TEST(WindowRunner, ARunThatIsNotInteractiveGoesOnInTheBackground) {
    auto window = test::openTestWindow();
    if (!window) return;
    test::TestEngine t;
    t.loadShipped(1);
    WindowRunOptions options;
    options.interactive = false;
    WindowRunner runner(t.engine(), *window, options);
    ASSERT_FALSE(runner.interactive());
    ASSERT_TRUE(runner.frame());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(runner.frame());
    EXPECT_EQ(t.engine().frame(), 6u);
    EXPECT_FALSE(t.engine().audioPaused());
}

TEST(WindowRunner, AMutedGameStaysMutedThroughABackgroundSpell) {
    auto window = test::openTestWindow();
    if (!window) return;
    test::TestEngine t;
    t.loadShipped(1);
    WindowRunner runner(t.engine(), *window, {});
    t.engine().setAudioPaused(true);
    ASSERT_TRUE(runner.frame());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(runner.frame());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(runner.frame());
    EXPECT_TRUE(t.engine().audioPaused());
}

// The offscreen window, counting how often the last frame was put up again.
class CountingWindow : public Window {
public:
    explicit CountingWindow(std::unique_ptr<Window> inner) : inner_(std::move(inner)) {}
    int reshown = 0;

    WindowEvents poll(FrameInput& input) override { return inner_->poll(input); }
    void draw(const RenderFrame& frame, const UiFrame& ui, const FrameStats& stats, bool overlay,
              std::vector<UiEvent>& events) override {
        inner_->draw(frame, ui, stats, overlay, events);
    }
    void present() override { inner_->present(); }
    void showLastFrame() override {
        ++reshown;
        inner_->showLastFrame();
    }
    int width() const override { return inner_->width(); }
    int height() const override { return inner_->height(); }
    int drawCalls() const override { return inner_->drawCalls(); }
    bool saveScreenshot(const std::string& path, std::string& error) override {
        return inner_->saveScreenshot(path, error);
    }
    void injectPointer(float x, float y, bool down) override { inner_->injectPointer(x, y, down); }
    void letGo() override { inner_->letGo(); }

private:
    std::unique_ptr<Window> inner_;
};

// A second copy of the game, unfocused, that another window uncovers: its frame is put up again
// (the real window manager's case is tests/window_manager/, "expose"), and the game still stands.
TEST(WindowRunner, UncoveredInTheBackgroundItShowsItsLastFrameAgainWithoutRunning) {
    auto inner = test::openTestWindow();
    if (!inner) return;
    CountingWindow window(std::move(inner));
    test::TestEngine t;
    t.loadShipped(1);
    WindowRunner runner(t.engine(), window, {});
    ASSERT_TRUE(runner.frame());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner.frame());
    const std::uint64_t frame = t.engine().frame();
    EXPECT_EQ(window.reshown, 0);
    pushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    ASSERT_TRUE(runner.frame());
    EXPECT_EQ(window.reshown, 1);
    ASSERT_TRUE(runner.frame());
    EXPECT_EQ(window.reshown, 1) << "once for each uncovering";
    EXPECT_EQ(t.engine().frame(), frame) << "drawn again, not run";
}

// Uses the window's own size and smallest button size, so a point taken from this rectangle falls
// on the button as it is drawn, even where a small button was enlarged.
PixelRect controlRect(test::TestEngine& t, Window& window, const std::string& path) {
    return layoutRect(t.part<Button>(path).layout(), window.width(), window.height(),
                      kMinButtonDp * window.dpScale());
}

void pushFingerDown(Window& window, float x, float y) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 1;
    // SDL gives finger positions as fractions of the window, not pixels: x 320 in a window 640
    // wide is sent as 0.5.
    e.tfinger.x = x / static_cast<float>(window.width());
    e.tfinger.y = y / static_cast<float>(window.height());
    e.tfinger.pressure = 1;
    SDL_PushEvent(&e);
}

// A phone player holding a move button when the game goes to the background never lifts that finger
// in the game: the player must not walk on by itself on return.
TEST(WindowRunner, ControlsHeldWhenTheGameGoesToTheBackgroundAreLetGo) {
    for (const bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "finger" : "mouse");
        auto window = test::openTestWindow();
        if (!window) return;
        test::TestEngine t;
        t.loadShipped(1);
        WindowRunner runner(t.engine(), *window, {});
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner.frame());
        const PixelRect r = controlRect(t, *window, "Canvas/Controls/Right");
        if (finger)
            pushFingerDown(*window, r.x + r.w / 2, r.y + r.h / 2);
        else
            window->injectPointer(r.x + r.w / 2, r.y + r.h / 2, true);
        const float start = t.object("Player").position().x;
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(runner.frame());
        ASSERT_GT(t.object("Player").position().x, start) << "the held button did not move the player";

        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner.frame());
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        ASSERT_TRUE(runner.frame());
        const float back = t.object("Player").position().x;
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(runner.frame());
        EXPECT_NEAR(t.object("Player").position().x, back, 1e-3f);
        EXPECT_NEAR(t.part<RigidBody>("Player").velocity().x, 0.0f, 1e-3f);
    }
}

// Sends one edge, not a whole keystroke: after a press the key counts as held until a release is
// pushed or the game lets go of it.
void pushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.windowID = latestWindowId();
    SDL_PushEvent(&e);
}

// What players expect on phones: a level sent to the background comes back paused behind its pause
// panel, and an arrow key held when focus left (its release never comes) does not walk the player on.
TEST(WindowRunner, ALevelSentToTheBackgroundComesBackPausedWithNothingHeld) {
    auto window = test::openTestWindow();
    if (!window) return;
    test::TestEngine t;
    t.loadShipped(1);
    WindowRunner runner(t.engine(), *window, {});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner.frame());
    pushKey(SDLK_RIGHT, true);
    const float start = t.object("Player").position().x;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(runner.frame());
    ASSERT_GT(t.object("Player").position().x, start) << "the held arrow key did not move the player";

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner.frame());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(runner.frame());
    EXPECT_TRUE(t.object("PauseMenu/PausePanel").activeSelf());
    EXPECT_EQ(t.engine().timeScale(), 0);
    EXPECT_FALSE(t.engine().input().key(Key::Right));
    EXPECT_EQ(t.engine().input().axis("Horizontal"), 0);

    // Resumed with Escape, the player stands.
    pushKey(SDLK_ESCAPE, true);
    ASSERT_TRUE(runner.frame());
    pushKey(SDLK_ESCAPE, false);
    ASSERT_TRUE(runner.frame());
    EXPECT_FALSE(t.object("PauseMenu/PausePanel").activeSelf());
    EXPECT_EQ(t.engine().timeScale(), 1);
    const float back = t.object("Player").position().x;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(runner.frame());
    EXPECT_NEAR(t.object("Player").position().x, back, 1e-3f);

    // Already paused when it goes away: it comes back still paused, not resumed.
    pushKey(SDLK_AC_BACK, true);
    ASSERT_TRUE(runner.frame());
    pushKey(SDLK_AC_BACK, false);
    ASSERT_TRUE(runner.frame());
    ASSERT_TRUE(t.object("PauseMenu/PausePanel").activeSelf()) << "the back key is Escape";
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(runner.frame());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(runner.frame());
    EXPECT_TRUE(t.object("PauseMenu/PausePanel").activeSelf());
    EXPECT_EQ(t.engine().timeScale(), 0);
}

// Cuts the screen rectangles out of a window's dump, so that it can be compared with a headless
// one. The match takes in the comma before the field and stops at the first closing bracket:
// {"a":1,"rect":[1,2,3,4],"b":2} becomes {"a":1,"b":2}.
std::string withoutRects(const std::string& dump) {
    return std::regex_replace(dump, std::regex(",\"rect\":\\[[^\\]]*\\]"), "");
}

// A player holds the right arrow with the pointer, lets go and taps jump, at the window's own
// (varying) frame times; the recording, played headless, ends in the same state.
TEST(WindowRunner, ARecordingReplaysHeadlessToTheSameState) {
    auto window = test::openTestWindow();
    if (!window) return;
    std::ostringstream windowDump;
    InputRecorder recorder;
    {
        test::TestEngine t;
        t.loadShipped(1);
        WindowRunOptions options;
        options.interactive = false;
        options.frames = 90;
        options.recorder = &recorder;
        WindowRunner runner(t.engine(), *window, options);
        for (int i = 0; i < 5; ++i) runner.frame();
        auto centre = [&](const std::string& path) {
            PixelRect r = controlRect(t, *window, path);
            return std::pair{r.x + r.w / 2, r.y + r.h / 2};
        };
        auto [rx, ry] = centre("Canvas/Controls/Right");
        window->injectPointer(rx, ry, true);
        for (int i = 0; i < 30; ++i) runner.frame();
        window->injectPointer(rx, ry, false);
        for (int i = 0; i < 5; ++i) runner.frame();
        auto [jx, jy] = centre("Canvas/Controls/Jump");
        window->injectPointer(jx, jy, true);
        runner.frame();
        window->injectPointer(jx, jy, false);
        while (runner.frame()) {
        }
        windowDump << t.engine().dump({}) << '\n';
        EXPECT_GT(t.object("Player").position().x, -9.0f);
    }
    std::string text = recorder.script().toText();
    EXPECT_NE(text.find("down Canvas/Controls/Right"), std::string::npos) << text;
    EXPECT_NE(text.find("up Canvas/Controls/Right"), std::string::npos) << text;
    EXPECT_NE(text.find("Canvas/Controls/Jump"), std::string::npos) << text;
    EXPECT_NE(text.find("at 89 dt "), std::string::npos) << text;

    test::TestEngine replay;
    replay.loadShipped(1);
    ScriptPlayer player(InputScript::parse(text, "recording"));
    std::ostringstream replayDump;
    HeadlessRun run;
    run.script = &player;
    run.dump = &replayDump;
    EXPECT_EQ(runHeadless(replay.engine(), run), 90u);
    EXPECT_EQ(withoutRects(windowDump.str()), replayDump.str());
}

// Frame times for benchmarks: a line a frame after the first, its number, the time from the last
// frame's start, the part of it the frame's own work took and the CPU time between the starts.
TEST(WindowRunner, FrameTimesGiveEachFrameItsIntervalAndItsWork) {
    auto window = test::openTestWindow();
    if (!window) return;
    test::TestEngine t;
    t.loadShipped(1);
    std::ostringstream times;
    WindowRunOptions options;
    options.interactive = false;
    options.frames = 6;
    options.frameTimes = &times;
    WindowRunner runner(t.engine(), *window, options);
    while (runner.frame()) {
    }
    std::istringstream lines(times.str());
    std::uint64_t expected = t.engine().frame() - 4;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, std::regex("([0-9]+) ([0-9.e+-]+) ([0-9.e+-]+) ([0-9.e+-]+)")))
            << line;
        EXPECT_EQ(std::stoull(m[1]), expected++) << line;
        EXPECT_GT(std::stod(m[2]), 0) << line;
        EXPECT_GT(std::stod(m[3]), 0) << line;
        EXPECT_GE(std::stod(m[4]), 0) << line;
    }
    EXPECT_EQ(count, 5);
}

// A trip to the background (keys let go, the level pauses behind its panel) is part of the
// session: the recording replays it.
TEST(WindowRunner, ARecordingWithATripToTheBackgroundReplaysHeadless) {
    auto window = test::openTestWindow();
    if (!window) return;
    std::ostringstream windowDump;
    InputRecorder recorder;
    {
        test::TestEngine t;
        t.loadShipped(1);
        WindowRunOptions options;
        options.recorder = &recorder;
        WindowRunner runner(t.engine(), *window, options);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner.frame());
        pushKey(SDLK_RIGHT, true);
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(runner.frame());
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner.frame());
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(runner.frame());
        ASSERT_TRUE(t.object("PauseMenu/PausePanel").activeSelf());
        windowDump << t.engine().dump({}) << '\n';
    }
    const std::string text = recorder.script().toText();
    EXPECT_NE(text.find("at 23 dt 0\nat 23 background\n"), std::string::npos) << text;

    test::TestEngine replay;
    replay.loadShipped(1);
    ScriptPlayer player(InputScript::parse(text, "recording"));
    std::ostringstream replayDump;
    HeadlessRun run;
    run.script = &player;
    run.dump = &replayDump;
    EXPECT_EQ(runHeadless(replay.engine(), run), 34u);
    EXPECT_TRUE(replay.object("PauseMenu/PausePanel").activeSelf());
    EXPECT_EQ(withoutRects(windowDump.str()), replayDump.str());
}

}  // namespace
}  // namespace barrage
