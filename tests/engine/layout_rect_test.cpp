// Where a UI rectangle lands on screens of every shape: the reference screen scaled uniformly into the
// safe area (an upright one for an upright screen), and small buttons grown to a finger's size.
#include <gtest/gtest.h>

#include "engine/ui/layout.h"

namespace barrage {
namespace {

TEST(LayoutRect, ScalesTheReferenceScreenUniformlyAndAnchorsToTheSafeArea) {
    UiLayout layout;
    layout.anchorX = 1;  // right edge, 100 px in, 50 px down from the top
    layout.anchorY = 0;
    layout.offsetX = -100;
    layout.offsetY = 50;
    layout.width = 160;
    layout.height = 40;
    struct Case {
        int width, height;
        SafeInsets insets;
        float scale;
        PixelRect expected;
    };
    const Case cases[] = {
        {1280, 720, {}, 1, {1100, 30, 160, 40}},
        {2560, 1440, {}, 2, {2200, 60, 320, 80}},
        {640, 360, {}, 0.5f, {550, 15, 80, 20}},
        {1280, 1024, {}, 1, {1100, 30, 160, 40}},  // taller: still at the top right corner
        {1920, 720, {}, 1, {1740, 30, 160, 40}},   // ultra-wide: at the right edge, not floating in
        // Upright: laid out on the upright reference screen, 720 x 1280.
        {960, 1080, {}, 0.84375f, {808.125f, 25.3125f, 135, 33.75f}},
        // A notch on the left, a bar on the right: the safe area is 1180 x 700 from (40, 20).
        {1280, 720, {40, 20, 60, 0}, 0.921875f, {1054.0625f, 47.65625f, 147.5f, 36.875f}},
        {0, 0, {}, 0, {0, 0, 0, 0}},  // minimised: no size, no scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " inset left " << c.insets.left);
        EXPECT_FLOAT_EQ(uiScale(c.width, c.height, c.insets), c.scale);
        const PixelRect r = layoutRect(layout, c.width, c.height, 0, c.insets);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.w, c.expected.w);
        EXPECT_FLOAT_EQ(r.h, c.expected.h);
    }
}

TEST(LayoutRect, SmallButtonsGrowAboutTheirCentre) {
    UiLayout layout;                                       // centred, 160 x 48
    const PixelRect r = layoutRect(layout, 640, 360, 48);  // scaled to 80 x 24
    EXPECT_FLOAT_EQ(r.w, 80);
    EXPECT_FLOAT_EQ(r.h, 48);
    EXPECT_FLOAT_EQ(r.x + r.w / 2, 320);
    EXPECT_FLOAT_EQ(r.y + r.h / 2, 180);
    EXPECT_FLOAT_EQ(uiScale(0, 720), 0);
    // One at the top edge grows down, not off the screen; one that needs no growing stays put.
    UiLayout top;
    top.anchorY = 0;
    top.offsetY = 10;
    const PixelRect t = layoutRect(top, 640, 360, 48);
    EXPECT_FLOAT_EQ(t.y, 0);
    EXPECT_FLOAT_EQ(t.h, 48);
    EXPECT_FLOAT_EQ(layoutRect(top, 1280, 720, 48).y, 10 - 24);
    // Grown to 48 dp on a phone at two pixels to a dp, under a notch (upright) or beside one
    // (sideways, anchored to the left edge): it grows away from the notch, not into it.
    const SafeInsets notchTop{0, 94, 0, 68};
    const PixelRect n = layoutRect(top, 780, 1688, 96, notchTop);
    EXPECT_FLOAT_EQ(n.y, 94);
    EXPECT_FLOAT_EQ(n.h, 96);
    UiLayout left;
    left.anchorX = 0;
    left.offsetX = 20;
    left.width = 40;
    const PixelRect l = layoutRect(left, 1688, 780, 96, SafeInsets{94, 0, 94, 42});
    EXPECT_FLOAT_EQ(l.x, 94);
    EXPECT_FLOAT_EQ(l.w, 96);
}

TEST(LayoutRect, AnUprightScreenTakesTheElementsPortraitSpot) {
    UiLayout layout;
    layout.anchorX = 1;
    layout.anchorY = 0;
    layout.offsetX = -390;
    layout.offsetY = 50;
    layout.width = 300;
    layout.height = 64;
    layout.portrait = UiSpot{1, 0, -170, 200, 300, 64};
    const PixelRect wide = layoutRect(layout, 1280, 720);
    EXPECT_FLOAT_EQ(wide.x, 1280 - 390 - 150);
    EXPECT_FLOAT_EQ(wide.y, 50 - 32);
    const PixelRect upright = layoutRect(layout, 720, 1280);
    EXPECT_FLOAT_EQ(upright.x, 720 - 170 - 150);
    EXPECT_FLOAT_EQ(upright.y, 200 - 32);
    EXPECT_TRUE(uprightScreen(720, 1280));
    EXPECT_FALSE(uprightScreen(1280, 720));
}

}  // namespace
}  // namespace barrage
