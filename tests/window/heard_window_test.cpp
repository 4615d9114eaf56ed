// The game in a window, heard: a finger-sized click on the on-screen pause button sounds and opens
// the pause panel; Mute on the panel silences everything, music included, until it is clicked again.
#include <gtest/gtest.h>

#include "engine/window/window_runner.h"
#include "game/overlays/menu.h"
#include "tests/support/heard_run.h"
#include "tests/support/test_window.h"

namespace barrage {
namespace {

TEST(HeardWindow, PointerClicksAreHeardAndMuteSilencesTheWindowedGame) {
    auto window = test::openTestWindow();
    if (!window) return;
    test::HeardEngine h;
    if (!h.device) GTEST_SKIP() << h.why;
    h.engine->loadShipped(1);
    WindowRunOptions options;
    options.interactive = false;
    options.fixedDt = test::kHeardFrameTime;
    WindowRunner runner(h.engine->engine(), *window, options);
    std::vector<float> samples;
    auto frames = [&](int n) {
        double loudest = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(runner.frame());
            h.device->render(std::size_t(test::kHeardRate * test::kHeardFrameTime), samples);
            loudest = std::max(loudest, test::peakOf(samples));
        }
        return loudest;
    };
    // Down for two frames, then up: the click acts in the frames after.
    auto tap = [&](const std::string& path) {
        const PixelRect r = layoutRect(h.engine->part<Button>(path).layout(), window->width(),
                                       window->height(), kMinButtonDp * window->dpScale());
        window->injectPointer(r.x + r.w / 2, r.y + r.h / 2, true);
        frames(2);
        window->injectPointer(r.x + r.w / 2, r.y + r.h / 2, false);
    };
    EXPECT_GT(frames(10), 0.01) << "the level's music";
    h.engine->part<Slider>("PauseMenu/PausePanel/Volume").setValue(0);
    tap("PauseMenu/Pause");
    frames(2);
    ASSERT_TRUE(game::Menu::GameIsPased) << "the pause button opened the pause panel";
    frames(3);  // the slider acts once the panel is up, and the gain ramps down
    EXPECT_LT(frames(20), 1e-4) << "the music turned down on the panel";
    tap("PauseMenu/PausePanel/Resume");
    EXPECT_GT(frames(3), 0.01) << "the click";
    EXPECT_FALSE(game::Menu::GameIsPased);

    tap("PauseMenu/Pause");
    h.engine->part<Slider>("PauseMenu/PausePanel/Volume").setValue(1);
    frames(20);
    tap("PauseMenu/PausePanel/Mute");
    frames(3);
    EXPECT_TRUE(h.engine->engine().audioPaused());
    EXPECT_LT(frames(20), 1e-4) << "muted";
    tap("PauseMenu/PausePanel/Mute");
    EXPECT_GT(frames(10), 0.01) << "unmuted";
}

}  // namespace
}  // namespace barrage
