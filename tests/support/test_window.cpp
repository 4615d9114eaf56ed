#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace barrage::test {

std::unique_ptr<Window> openTestWindow(const WindowOptions& options, WindowPlace place) {
    if (place == WindowPlace::Offscreen) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    } else if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        // GTEST_SKIP and FAIL return from the function they are in; the lambdas keep this one's type.
        [] { GTEST_SKIP() << "no display: run the suite under xvfb-run (scripts/test.sh does)"; }();
        return nullptr;
    }
    std::string why;
    std::unique_ptr<Window> window = Window::open(options, why);
    // Fatal, so a fixture's test body does not run without its window.
    if (!window) [&] { FAIL() << "the window does not open: " << why; }();
    return window;
}

}  // namespace barrage::test
