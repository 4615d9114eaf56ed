#pragma once
// Where each visible UI element goes on a screen: anchored elements on their own, the children of a
// grid panel in its cells, reflowed to its width and scrolled inside it. Pure layout: the engine
// (for navigation and the dump) and the window (for drawing) see the same rectangles.
#include <optional>
#include <vector>

#include "engine/ui/layout.h"

namespace barrage {

struct UiScreen {
    int width = 1280, height = 720;  // window pixels
    float minButtonPx = kMinButtonDp;
    SafeInsets insets;
};

struct UiNode {
    UiLayout layout;
    int parent = -1;       // the nearest UI element above it, as an index into the same list
    bool control = false;  // buttons and sliders: each side at least the screen's minButtonPx
    std::optional<UiGrid> grid;  // a grid panel
    float scroll = 0;      // a grid: how far its content is scrolled up, in window pixels
    int below = -1;        // stretched: its top edge follows the bottom of this earlier element
};

struct UiPlacement {
    PixelRect rect;
    // Inside a scrolling grid: its viewport, outside which nothing of the element is drawn or hit.
    std::optional<PixelRect> clip;
    // A grid: the scroll it was placed with (clamped to its content) and the most it can take.
    float scroll = 0, maxScroll = 0;
    // The scale of its text when it is not the screen's (a grid's cells: by the shorter side).
    float textScale = 0;
};

// `nodes` in draw order, parents before children.
// Grid cells: 1 for a shorter side of 720 safe-area pixels.
float gridScale(const UiScreen& screen);
std::vector<UiPlacement> placeUi(const std::vector<UiNode>& nodes, const UiScreen& screen);

PixelRect intersect(const PixelRect& a, const PixelRect& b);
// The part of a placed element that shows: its rectangle cut to its clip.
inline PixelRect visiblePart(const UiPlacement& p) { return p.clip ? intersect(p.rect, *p.clip) : p.rect; }

}  // namespace barrage
