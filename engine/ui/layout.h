#pragma once
// Where one UI element goes on a screen by its own layout, and the scale the UI is drawn at.
#include "engine/ui/ui_frame.h"

namespace barrage {

// A UI element's rectangle in window pixels, [x, y, w, h] from the top left, for a window of
// `width` x `height`: the anchor is a point of the safe area (so an element anchored to an edge
// keeps to that edge at any aspect ratio), offset and size are reference pixels scaled uniformly
// so the 1280 x 720 reference layout (720 x 1280 on an upright screen, with elements' portrait
// spots) fits the safe area. Each side grows to at least `minSidePx` about the same centre
// (buttons stay big enough to hit with a finger), keeping inside the safe area.
PixelRect layoutRect(const UiLayout& layout, int width, int height, float minSidePx = 0,
                     const SafeInsets& insets = {});
// The same at a scale of its own (a panel scaled up with what it holds).
PixelRect layoutRectAt(const UiLayout& layout, int width, int height, float scale, float minSidePx,
                       const SafeInsets& insets);
// The smallest side of a button on screen, in density-independent pixels (Window::dpScale()).
inline constexpr float kMinButtonDp = 48;
// The smallest text on screen, in density-independent pixels: what still reads on a phone.
inline constexpr float kMinTextDp = 12;
float uiScale(int width, int height, const SafeInsets& insets = {});
// Taller than wide: laid out on the upright reference screen.
bool uprightScreen(int width, int height, const SafeInsets& insets = {});

}  // namespace barrage
