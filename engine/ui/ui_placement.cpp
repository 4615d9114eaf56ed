/*
 * Turns a flat list of UI nodes into window rectangles, clips, scroll limits and text scales, and
 * works out the order to draw them in. placeUi first settles a scale for each node, then walks the
 * list once, placing a grid's children from the flow stored when the grid itself was placed and
 * other nodes from their own layout. Every step reads results of earlier entries, so a parent must
 * come before its children in the list. Nothing is kept between calls: the scroll comes in with
 * the node and goes back clamped in the placement.
 */
#include "engine/ui/ui_placement.h"

#include <algorithm>
#include <cmath>

namespace barrage {

// Rectangles that do not overlap give zero width or height, never a negative size.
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

// Works out the cells of a grid whose rectangle is already placed. It also writes to that
// placement: the height when the grid fits its content, and the scroll with its limit.
GridFlow flow(const UiGrid& g, int cells, float scale, float minPx, UiPlacement& grid, float scroll) {
    PixelRect& view = grid.rect;
    GridFlow f;
    // Cells hold controls: never smaller than a finger, whatever the screen.
    f.cellW = std::max(g.cellWidth * scale, minPx);
    f.cellH = std::max(g.cellHeight * scale, minPx);
    f.gapX = g.gapX * scale;
    f.gapY = g.gapY * scale;
    // The last column needs no gap after it, so one gap is added to the width: 500 wide with cells
    // of 100 and gaps of 10 gives 510 / 110, so 4 columns. A view narrower than one cell still
    // gets one.
    f.columns = std::max(1, static_cast<int>(std::floor((view.w + f.gapX) / (f.cellW + f.gapX))));
    if (g.maxColumns > 0) f.columns = std::min(f.columns, g.maxColumns);
    if (cells > 0) f.columns = std::min(f.columns, cells);
    // Rounds up, so a part-filled last row counts: 7 cells in 3 columns make 3 rows.
    const int rows = cells > 0 ? (cells + f.columns - 1) / f.columns : 0;
    const float contentW = f.columns * f.cellW + (f.columns - 1) * f.gapX;
    const float contentH = rows > 0 ? rows * f.cellH + (rows - 1) * f.gapY : 0;
    // Shrinks the placed rectangle itself, so it must come before the scroll limit, which is
    // measured against the final height.
    if (g.fit) view.h = std::min(view.h, contentH);
    grid.maxScroll = std::max(0.0f, contentH - view.h);
    // A scroll that is not finite restarts at the top, since clamp would let a NaN through into
    // every cell's position.
    grid.scroll = std::clamp(std::isfinite(scroll) ? scroll : 0.0f, 0.0f, grid.maxScroll);
    // Centres the columns: 4 cells of 100 with gaps of 10 take 430 of 500, leaving 35 on each
    // side.
    f.left = view.x + (view.w - contentW) * 0.5f;
    f.top = view.y - grid.scroll;
    return f;
}

}  // namespace

std::vector<std::size_t> drawOrder(const std::vector<UiNode>& nodes) {
    // The top-level element each node lies under (parents come before their children).
    std::vector<std::size_t> root(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        root[i] = nodes[i].parent >= 0 ? root[static_cast<std::size_t>(nodes[i].parent)] : i;
    std::vector<std::size_t> order;
    order.reserve(nodes.size());
    // Two passes that each keep list order. A tree moves as a whole by its top element's flag, so
    // parents still precede their children, and a raised panel nested in another element does not
    // move by itself.
    for (const bool raised : {false, true})
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[root[i]].raised == raised) order.push_back(i);
    return order;
}

float gridScale(const UiScreen& screen) {
    const float w = static_cast<float>(std::max(screen.width, 0)) - screen.insets.left - screen.insets.right;
    const float h = static_cast<float>(std::max(screen.height, 0)) - screen.insets.top - screen.insets.bottom;
    return std::max(std::min(w, h), 0.0f) / 720;
}

namespace {

// Each node's scale. A raised panel and all it holds scale together: up from the screen's scale
// until its smallest control is a finger's size, as far as the safe area has room for the panel.
// So on a small screen its controls need not grow about their own centres into each other.
std::vector<float> nodeScales(const std::vector<UiNode>& nodes, const UiScreen& screen, float scale) {
    std::vector<float> out(nodes.size(), scale);
    const float areaW =
        static_cast<float>(std::max(screen.width, 0)) - screen.insets.left - screen.insets.right;
    const float areaH =
        static_cast<float>(std::max(screen.height, 0)) - screen.insets.top - screen.insets.bottom;
    if (scale <= 0 || areaW <= 0 || areaH <= 0) return out;
    const bool upright = areaH > areaW;
    // The layout's size along one side, taken from the portrait variant when the safe area is
    // taller than wide and the layout has one.
    auto side = [upright](const UiLayout& l, bool height) {
        const bool spot = upright && l.portrait;
        return height ? (spot ? l.portrait->height : l.height) : (spot ? l.portrait->width : l.width);
    };
    std::vector<std::size_t> root(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        root[i] = nodes[i].parent >= 0 ? root[static_cast<std::size_t>(nodes[i].parent)] : i;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& panel = nodes[i];
        if (panel.parent >= 0 || !panel.raised) continue;
        float smallest = 0;
        for (std::size_t j = i + 1; j < nodes.size(); ++j)
            if (root[j] == i && nodes[j].control && !nodes[j].layout.stretch) {
                const float s = std::min(side(nodes[j].layout, false), side(nodes[j].layout, true));
                if (s > 0) smallest = smallest > 0 ? std::min(smallest, s) : s;
            }
        // Both divisions below need sizes above zero; a panel without a sized control keeps the
        // screen's scale.
        if (smallest <= 0 || side(panel.layout, false) <= 0 || side(panel.layout, true) <= 0) continue;
        const float wanted = screen.minButtonPx / smallest;
        const float room = std::min(areaW / side(panel.layout, false), areaH / side(panel.layout, true));
        // With scale 0.5, a smallest side of 40 and a 48 pixel minimum, 1.2 is wanted; a 400 x 300
        // panel in a 360 x 640 area has room for 0.9, so 0.9 is used. It never drops below the
        // screen's scale, even where the panel does not fit.
        const float own = std::max(scale, std::min(wanted, room));
        for (std::size_t j = i; j < nodes.size(); ++j)
            if (root[j] == i) out[j] = own;
    }
    return out;
}

}  // namespace

std::vector<UiPlacement> placeUi(const std::vector<UiNode>& nodes, const UiScreen& screen) {
    std::vector<UiPlacement> out(nodes.size());
    const float screenScale = uiScale(screen.width, screen.height, screen.insets);
    const std::vector<float> scales = nodeScales(nodes, screen, screenScale);
    const float cellScale = gridScale(screen);
    std::vector<int> cells(nodes.size(), 0);  // a grid's children so far
    // Counted ahead, because a grid's rows and scroll limit are needed before its children are
    // reached.
    std::vector<int> cellCount(nodes.size(), 0);
    for (const UiNode& n : nodes)
        if (n.parent >= 0) ++cellCount[static_cast<std::size_t>(n.parent)];
    std::vector<GridFlow> flows(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& n = nodes[i];
        UiPlacement& p = out[i];
        const float scale = scales[i];
        const UiNode* parent = n.parent >= 0 ? &nodes[static_cast<std::size_t>(n.parent)] : nullptr;
        // Clips pass down the tree, so elements nested deeper in a scrolling grid's cell are cut
        // too.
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
            p.rect = layoutRectAt(n.layout, screen.width, screen.height, scale,
                                  n.control ? screen.minButtonPx : 0, screen.insets);
            p.textScale = scale;
            // Only an earlier element has its rectangle yet; otherwise the anchored one stands.
            if (n.layout.stretch && n.below >= 0 && static_cast<std::size_t>(n.below) < i) {
                const PixelRect& above = out[static_cast<std::size_t>(n.below)].rect;
                // The bottom edge stays where the layout put it; only the top moves, and the
                // height takes up the difference.
                const float bottom = p.rect.y + p.rect.h;
                p.rect.y = above.y + above.h + n.layout.offsetY * scale;
                p.rect.h = std::max(bottom - p.rect.y, 0.0f);
            }
        }
        // Runs after the stretch above, as the columns and scroll limit depend on the final
        // rectangle.
        if (n.grid) flows[i] = flow(*n.grid, cellCount[i], cellScale, screen.minButtonPx, p, n.scroll);
        // The smallest text reads; a label of its own that had to be drawn larger takes the room
        // its text needs, about its centre.
        const float floor = n.layout.fontSize > 0 ? screen.minTextPx / n.layout.fontSize : 0;
        if (p.textScale > 0 && floor > p.textScale) {
            if (n.label && !(parent && parent->grid)) {
                // With a floor of 0.6 and a text scale of 0.4 the label grows 1.5 times: x 200 and
                // width 100 become x 175 and width 150, still centred on 250.
                const float grow = floor / p.textScale;
                const PixelRect r = p.rect;
                p.rect = {r.x + r.w * (1 - grow) * 0.5f, r.y + r.h * (1 - grow) * 0.5f, r.w * grow,
                          r.h * grow};
            }
            p.textScale = floor;
        }
    }
    return out;
}

}  // namespace barrage
