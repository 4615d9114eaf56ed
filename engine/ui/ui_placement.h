#pragma once
// Where each visible UI element goes on a screen: anchored elements on their own, the children of a
// grid panel in its cells, reflowed to its width and scrolled inside it. Pure layout: the engine
// (for navigation and the dump) and the window (for drawing) see the same rectangles.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/ui/layout.h"

namespace barrage {

struct UiScreen {
    int width = 1280, height = 720;  // window pixels
    float minButtonPx = kMinButtonDp;
    SafeInsets insets;
    float minTextPx = kMinTextDp;  // the smallest text drawn, in window pixels
};

struct UiNode {
    UiLayout layout;
    int parent = -1;             // the nearest UI element above it, as an index into the same list
    bool control = false;        // buttons and sliders: each side at least the screen's minButtonPx
    std::optional<UiGrid> grid;  // a grid panel
    float scroll = 0;            // a grid: how far its content is scrolled up, in window pixels
    int below = -1;              // stretched: its top edge follows the bottom of this earlier element
    bool raised = false;  // a panel that is neither a grid nor stretched (a pause, win or confirmation panel)
    bool label = false;   // text of its own: grows with its text where the smallest text is larger
};

// Whether `ancestor` is above node i in the tree.
inline bool isUnder(const std::vector<UiNode>& nodes, std::size_t i, std::size_t ancestor) {
    for (int a = nodes[i].parent; a >= 0; a = nodes[static_cast<std::size_t>(a)].parent)
        if (static_cast<std::size_t>(a) == ancestor) return true;
    return false;
}

struct UiPlacement {
    PixelRect rect;
    // Inside a scrolling grid: its viewport, outside which nothing of the element is drawn or hit.
    std::optional<PixelRect> clip;
    // A grid: the scroll it was placed with (clamped to its content) and the most it can take.
    float scroll = 0, maxScroll = 0;
    // The scale of its text: the screen's, its panel's or its grid's, and never so small that the
    // text is under the screen's minTextPx.
    float textScale = 0;
};

// `nodes` in draw order, parents before children.
// Grid cells: 1 for a shorter side of 720 safe-area pixels.
float gridScale(const UiScreen& screen);
std::vector<UiPlacement> placeUi(const std::vector<UiNode>& nodes, const UiScreen& screen);

// The order to draw `nodes` in: each raised panel with no UI parent, and all it holds, after
// everything else, so a title or hint made later never lies across a panel the player must read.
std::vector<std::size_t> drawOrder(const std::vector<UiNode>& nodes);

PixelRect intersect(const PixelRect& a, const PixelRect& b);
// The part of a placed element that shows: its rectangle cut to its clip.
inline PixelRect visiblePart(const UiPlacement& p) { return p.clip ? intersect(p.rect, *p.clip) : p.rect; }

}  // namespace barrage
