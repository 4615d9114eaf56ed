#pragma once
// How window tests open their windows, with one rule for a machine that cannot: a test that wants the
// display skips when there is none (scripts/test.sh gives the suite one under Xvfb); otherwise a window
// that does not open fails the test.
#include <memory>

#include "engine/window/window.h"

namespace barrage::test {

enum class WindowPlace {
    Offscreen,  // SDL's offscreen driver: no display, and no other window can take the focus
    Display,    // the display's own windows and events
};

// The window, or null when the test skipped or failed (fatally): the caller returns.
std::unique_ptr<Window> openTestWindow(const WindowOptions& options = {},
                                       WindowPlace place = WindowPlace::Offscreen);

}  // namespace barrage::test
