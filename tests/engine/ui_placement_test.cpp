// The UI layout: stretched elements, grids that reflow to the width and scroll inside their own
// rectangle, and edges that follow the element above.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/ui_placement.h"

namespace barrage {
namespace {

UiNode stretched(float left, float top, float right, float bottom) {
    UiNode n;
    n.layout.stretch = true;
    n.layout.anchorX = 0;
    n.layout.anchorY = 0;
    n.layout.offsetX = left;
    n.layout.offsetY = top;
    n.layout.anchorMaxX = 1;
    n.layout.anchorMaxY = 1;
    n.layout.offsetMaxX = -right;
    n.layout.offsetMaxY = -bottom;
    return n;
}

// A grid panel filling the screen but for `margin`, holding `cells` buttons.
std::vector<UiNode> gridOf(int cells, UiGrid grid, float margin = 0) {
    std::vector<UiNode> nodes{stretched(margin, margin, margin, margin)};
    nodes[0].grid = grid;
    for (int i = 0; i < cells; ++i) {
        UiNode b;
        b.parent = 0;
        b.control = true;
        nodes.push_back(b);
    }
    return nodes;
}

int columnsOf(const std::vector<UiPlacement>& placed) {
    int columns = 1;
    while (columns + 1 < int(placed.size()) && placed[std::size_t(columns) + 1].rect.y == placed[1].rect.y)
        ++columns;
    return columns;
}

TEST(UiPlacement, AStretchedElementSpansItsAnchorsOnEveryScreen) {
    for (auto [w, h] : {std::pair{1280, 720}, {2340, 1080}, {1024, 768}, {720, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const UiScreen screen{w, h, 48, {}};
        const float scale = uiScale(w, h);
        const PixelRect r = placeUi({stretched(20, 10, 20, 30)}, screen)[0].rect;
        EXPECT_NEAR(r.x, 20 * scale, 1e-3);
        EXPECT_NEAR(r.y, 10 * scale, 1e-3);
        EXPECT_NEAR(r.x + r.w, w - 20 * scale, 1e-3);
        EXPECT_NEAR(r.y + r.h, h - 30 * scale, 1e-3);
    }
}

TEST(UiPlacement, GridColumnsFollowTheWidthAndCellsTheShorterSide) {
    const UiGrid grid{100, 50, 10, 10, 0, false};
    struct Case {
        int width, height;
        int columns;
        float cell;  // cell width in pixels
    };
    // Cells scale by the shorter side over 720; as many columns as the width holds.
    const Case cases[] = {
        {1280, 720, 11, 100},
        {720, 1280, 6, 100},
        {2340, 1080, 14, 150},
        {1024, 768, 8, 106.6667f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto placed = placeUi(gridOf(40, grid), {c.width, c.height, 48, {}});
        EXPECT_EQ(columnsOf(placed), c.columns);
        EXPECT_NEAR(placed[1].rect.w, c.cell, 1e-3);
        // The columns are centred in the grid.
        const PixelRect& last = placed[std::size_t(c.columns)].rect;
        EXPECT_NEAR(placed[1].rect.x, c.width - (last.x + last.w), 1e-2);
    }
    // A maximum, and never more columns than cells.
    EXPECT_EQ(columnsOf(placeUi(gridOf(40, {100, 50, 10, 10, 3, false}), {1280, 720, 48, {}})), 3);
    EXPECT_EQ(columnsOf(placeUi(gridOf(2, grid), {1280, 720, 48, {}})), 2);
}

TEST(UiPlacement, CellsAreNeverSmallerThanAFinger) {
    // A tiny screen: the cell would be 10 px, it is 48; one column when even one hardly fits.
    const auto placed = placeUi(gridOf(3, {100, 50, 10, 10, 0, false}), {72, 72, 48, {}});
    for (std::size_t i = 1; i < placed.size(); ++i) {
        EXPECT_FLOAT_EQ(placed[i].rect.w, 48);
        EXPECT_FLOAT_EQ(placed[i].rect.h, 48);
    }
    EXPECT_EQ(columnsOf(placed), 1);
}

TEST(UiPlacement, AGridTallerThanItsRectScrollsWithinRangeAndClipsWhatItHolds) {
    // 30 cells of 100 x 50 with gaps of 10 in 1280 x 720: 11 columns, 3 rows, 170 px; a grid 100 px tall.
    std::vector<UiNode> nodes = gridOf(30, {100, 50, 10, 10, 0, false});
    nodes[0] = stretched(0, 0, 0, 620);
    nodes[0].grid = UiGrid{100, 50, 10, 10, 0, false};
    const UiScreen screen{1280, 720, 48, {}};
    struct Case {
        float asked, got;
    };
    const Case cases[] = {{0, 0},    {30, 30}, {70, 70},
                          {500, 70}, {-20, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        nodes[0].scroll = c.asked;
        const auto placed = placeUi(nodes, screen);
        EXPECT_FLOAT_EQ(placed[0].maxScroll, 70);
        EXPECT_FLOAT_EQ(placed[0].scroll, c.got);
        EXPECT_FLOAT_EQ(placed[1].rect.y, -c.got);
        ASSERT_TRUE(placed[1].clip);
        EXPECT_FLOAT_EQ(placed[1].clip->h, 100);
    }
    // A grid whose rows fit cuts nothing: a focus ring around an edge cell shows whole.
    const auto fits = placeUi(gridOf(30, {100, 50, 10, 10, 0, false}), screen);
    EXPECT_FLOAT_EQ(fits[0].maxScroll, 0);
    EXPECT_FALSE(fits[1].clip);
}

TEST(UiPlacement, AFitGridIsAsTallAsItsRowsAndTheNextFollowsItsBottom) {
    std::vector<UiNode> nodes = gridOf(5, {200, 50, 10, 10, 0, true});
    UiNode below = stretched(0, 12, 0, 0);
    below.below = 0;
    nodes.push_back(below);
    for (auto [w, rows] : {std::pair{1280, 1}, {720, 2}}) {
        SCOPED_TRACE(w);
        // The shorter side is 720 in both, so cells and gaps are as given.
        const auto placed = placeUi(nodes, {w, 1280 + 720 - w, 48, {}});
        EXPECT_FLOAT_EQ(placed[0].rect.h, rows * 50 + (rows - 1) * 10);
        EXPECT_NEAR(placed.back().rect.y, placed[0].rect.h + 12 * uiScale(w, 1280 + 720 - w), 1e-3);
        EXPECT_NEAR(placed.back().rect.y + placed.back().rect.h, 1280 + 720 - w, 1e-3);
    }
}

}  // namespace
}  // namespace barrage
