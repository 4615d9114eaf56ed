// Where a UI rectangle lands on screens of every shape: the reference screen scaled uniformly into the
// safe area, and small buttons grown to a finger's size.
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
        {1280, 1024, {}, 1, {1100, 30, 160, 40}},       // taller: still at the top right corner
        {1920, 720, {}, 1, {1740, 30, 160, 40}},        // ultra-wide: at the right edge, not floating in
        {960, 1080, {}, 0.75f, {825, 22.5f, 120, 30}},  // portrait phone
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
}

}  // namespace
}  // namespace barrage
