// The shipped game played with a gamepad alone, through SDL's own game-controller path: a virtual
// pad attached to SDL (as a real one is, by its device) drives the menu, wins level 1 with the
// stick and the south button, and pauses and comes back with Start and East.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/window/window_runner.h"
#include "tests/support/test_support.h"
#include "tests/support/test_window.h"

namespace barrage {
namespace {

class GamepadWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Offscreen GL keeps the run away from other windows' focus changes on a shared display;
        // SDL drops pad events while no window has the focus, which a test window may never get.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        window_ = test::openTestWindow();
    }
    void TearDown() override {
        if (pad_) SDL_JoystickClose(pad_);
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
    }

    // Plugged in as a real pad is, while the game runs.
    void attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = "virtual pad";
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        if (device_ < 0) GTEST_SKIP() << "no virtual gamepad: " << SDL_GetError();
        pad_ = SDL_JoystickOpen(device_);
        ASSERT_NE(pad_, nullptr) << SDL_GetError();
    }

    void run(WindowRunner& runner, int frames) {
        for (int i = 0; i < frames; ++i) ASSERT_TRUE(runner.frame());
    }
    // A press as a thumb gives one: down for a few frames, then up.
    void tap(WindowRunner& runner, SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(pad_, button, 1);
        run(runner, 3);
        SDL_JoystickSetVirtualButton(pad_, button, 0);
        run(runner, 3);
    }
    std::string focused(test::TestEngine& t) {
        const GameObject* o = t.engine().world().object(t.engine().uiFocus());
        return o ? t.engine().world().path(*o) : "";
    }

    std::unique_ptr<Window> window_;
    int device_ = -1;
    SDL_Joystick* pad_ = nullptr;
};

TEST_F(GamepadWindow, TheMenuALevelWonPauseAndBackByThePadAlone) {
    if (!window_) return;
    test::TestEngine t;  // an empty store: only Play and Level 1 are open
    t.loadShipped(0);
    WindowRunOptions options;
    options.fixedDt = 1.0f / 60;
    WindowRunner runner(t.engine(), *window_, options);
    run(runner, 2);
    attach();
    if (!pad_) return;
    run(runner, 3);  // the window opens the pad as it arrives

    // The menu: the focus starts on Play; the d-pad walks it past the closed Continue.
    EXPECT_EQ(focused(t), "Canvas/Main/Play");
    tap(runner, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(focused(t), "Canvas/Main/Level 1");
    // Reset progress asks first; East is back: the question goes and nothing is reset.
    tap(runner, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(focused(t), "Canvas/Main/Reset progress");
    tap(runner, SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(t.object("Canvas/Confirm reset").activeSelf());
    tap(runner, SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(t.object("Canvas/Confirm reset").activeSelf());
    // The menu's focus starts over on Play once the question is gone.
    EXPECT_EQ(focused(t), "Canvas/Main/Play");
    tap(runner, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(focused(t), "Canvas/Main/Level 1");
    tap(runner, SDL_CONTROLLER_BUTTON_A);
    run(runner, 2);
    ASSERT_EQ(t.engine().activeBuildIndex(), 1) << "south pressed Level 1";

    // Start pauses; the game stands still behind the panel until Back resumes it.
    run(runner, 10);
    tap(runner, SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(t.object("PauseMenu/PausePanel").activeSelf());
    EXPECT_EQ(t.engine().timeScale(), 0);
    tap(runner, SDL_CONTROLLER_BUTTON_BACK);
    EXPECT_FALSE(t.object("PauseMenu/PausePanel").activeSelf());
    EXPECT_EQ(t.engine().timeScale(), 1);
    // And East, the other way back, resumes too.
    tap(runner, SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(t.object("PauseMenu/PausePanel").activeSelf());
    tap(runner, SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(t.object("PauseMenu/PausePanel").activeSelf());

    // The stick full right, and south to jump onto the ledge on the way: the level is won.
    const float startX = t.object("Player").position().x;
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    bool won = false;
    for (int f = 0; f < 900 && !won; ++f) {
        SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_A, f % 40 < 3);
        ASSERT_TRUE(runner.frame());
        won = t.object("Canvas/WinPanel").activeSelf();
    }
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualButton(pad_, SDL_CONTROLLER_BUTTON_A, 0);
    ASSERT_TRUE(won) << "the player got from x " << startX << " to " << t.object("Player").position().x;
    run(runner, 3);
    // On the win panel south presses its focused Next: level 2.
    EXPECT_EQ(focused(t), "Canvas/WinPanel/Next");
    tap(runner, SDL_CONTROLLER_BUTTON_A);
    run(runner, 2);
    EXPECT_EQ(t.engine().activeBuildIndex(), 2);
    EXPECT_FALSE(t.logContains("[error]"));
}

}  // namespace
}  // namespace barrage
