/*
 * Places a whole list of UI elements in one forward pass. An element in a grid takes the next cell
 * of its parent's flow; others go through layoutRect, and a stretched one may then have its top
 * moved under an earlier element. Clips pass down from parent to child. Parent results are read
 * from the output while it is being filled, so a parent must come before its children in the list.
 */
#include "engine/ui/ui_placement.h"

#include <algorithm>
#include <cmath>

namespace barrage {

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

namespace {

struct GridFlow {
    float cellW = 0, cellH = 0, gapX = 0, gapY = 0;
    float left = 0, top = 0;  // of the first cell, scroll included
    int columns = 1;
};

GridFlow flow(const UiGrid& g, int cells, float scale, float minPx, UiPlacement& grid, float scroll) {
    PixelRect& view = grid.rect;
    GridFlow f;
    // Cells hold controls: never smaller than a finger, whatever the screen.
    f.cellW = std::max(g.cellWidth * scale, minPx);
    f.cellH = std::max(g.cellHeight * scale, minPx);
    f.gapX = g.gapX * scale;
    f.gapY = g.gapY * scale;
    // A row of n cells has only n - 1 gaps, hence the extra gap in the sum: a view 500 wide with
    // cells of 100 and gaps of 10 gives floor(510 / 110) = 4.
    f.columns = std::max(1, static_cast<int>(std::floor((view.w + f.gapX) / (f.cellW + f.gapX))));
    if (g.maxColumns > 0) f.columns = std::min(f.columns, g.maxColumns);
    if (cells > 0) f.columns = std::min(f.columns, cells);
    // Rounds up: 7 cells in 3 columns take 3 rows.
    const int rows = cells > 0 ? (cells + f.columns - 1) / f.columns : 0;
    const float contentW = f.columns * f.cellW + (f.columns - 1) * f.gapX;
    const float contentH = rows > 0 ? rows * f.cellH + (rows - 1) * f.gapY : 0;
    // view refers to the placement's own rectangle, so this shrinks the panel itself, and it must
    // come before maxScroll is worked out from that height.
    if (g.fit) view.h = std::min(view.h, contentH);
    grid.maxScroll = std::max(0.0f, contentH - view.h);
    // A NaN would pass through the clamp unchanged, so it is turned into 0 first.
    grid.scroll = std::clamp(std::isfinite(scroll) ? scroll : 0.0f, 0.0f, grid.maxScroll);
    f.left = view.x + (view.w - contentW) * 0.5f;
    f.top = view.y - grid.scroll;
    return f;
}

}  // namespace

// Unlike uiScale, this does not change when the screen is turned: 720 x 1280 without insets gives
// 1 here and 0.5625 there.
float gridScale(const UiScreen& screen) {
    const float w = static_cast<float>(std::max(screen.width, 0)) - screen.insets.left - screen.insets.right;
    const float h = static_cast<float>(std::max(screen.height, 0)) - screen.insets.top - screen.insets.bottom;
    return std::max(std::min(w, h), 0.0f) / 720;
}

std::vector<UiPlacement> placeUi(const std::vector<UiNode>& nodes, const UiScreen& screen) {
    std::vector<UiPlacement> out(nodes.size());
    const float scale = uiScale(screen.width, screen.height, screen.insets);
    const float cellScale = gridScale(screen);
    std::vector<int> cells(nodes.size(), 0);  // a grid's children so far
    // Counted ahead, because a grid's columns and rows depend on the total before its first child
    // is placed.
    std::vector<int> cellCount(nodes.size(), 0);
    for (const UiNode& n : nodes)
        if (n.parent >= 0) ++cellCount[static_cast<std::size_t>(n.parent)];
    std::vector<GridFlow> flows(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& n = nodes[i];
        UiPlacement& p = out[i];
        const UiNode* parent = n.parent >= 0 ? &nodes[static_cast<std::size_t>(n.parent)] : nullptr;
        if (parent) p.clip = out[static_cast<std::size_t>(n.parent)].clip;
        if (parent && parent->grid) {
            const std::size_t g = static_cast<std::size_t>(n.parent);
            const GridFlow& f = flows[g];
            const int cell = cells[g]++;
            const int col = cell % f.columns, row = cell / f.columns;
            p.rect = {f.left + col * (f.cellW + f.gapX), f.top + row * (f.cellH + f.gapY), f.cellW, f.cellH};
            // Only a grid that scrolls cuts what it holds: one that fits lets a focus ring show whole.
            if (out[g].maxScroll > 0) p.clip = p.clip ? intersect(*p.clip, out[g].rect) : out[g].rect;
            p.textScale = cellScale;
        } else {
            p.rect = layoutRect(n.layout, screen.width, screen.height, n.control ? screen.minButtonPx : 0,
                                screen.insets);
            if (n.layout.stretch && n.below >= 0 && static_cast<std::size_t>(n.below) < i) {
                const PixelRect& above = out[static_cast<std::size_t>(n.below)].rect;
                const float bottom = p.rect.y + p.rect.h;
                // The bottom edge stays where the layout put it and only the top moves, with
                // offsetY as the gap; a top pushed past the bottom leaves height 0.
                p.rect.y = above.y + above.h + n.layout.offsetY * scale;
                p.rect.h = std::max(bottom - p.rect.y, 0.0f);
            }
        }
        if (n.grid) flows[i] = flow(*n.grid, cellCount[i], cellScale, screen.minButtonPx, p, n.scroll);
    }
    return out;
}

}  // namespace barrage
