#include <algorithm>

#include "engine/ui/layout.h"

namespace barrage {

namespace {
constexpr float kReferenceLong = 1280;
constexpr float kReferenceShort = 720;
}  // namespace

namespace {
struct SafeArea {
    float x, y, w, h;
};
SafeArea safeArea(int width, int height, const SafeInsets& insets) {
    const float w = static_cast<float>(std::max(width, 0)) - insets.left - insets.right;
    const float h = static_cast<float>(std::max(height, 0)) - insets.top - insets.bottom;
    return {insets.left, insets.top, std::max(w, 0.0f), std::max(h, 0.0f)};
}

// A control grown to a finger's size keeps inside the safe area: one at the top of a small
// screen grows downwards rather than off it.
PixelRect keepInside(PixelRect r, const SafeArea& area) {
    r.x = std::max(area.x, std::min(r.x, area.x + area.w - r.w));
    r.y = std::max(area.y, std::min(r.y, area.y + area.h - r.h));
    return r;
}
}  // namespace

bool uprightScreen(int width, int height, const SafeInsets& insets) {
    const SafeArea area = safeArea(width, height, insets);
    return area.h > area.w;
}

// An upright screen has an upright reference, so text on a phone held upright is as large as on
// one held sideways rather than shrunk to fit a wide layout into its width.
float uiScale(int width, int height, const SafeInsets& insets) {
    const SafeArea area = safeArea(width, height, insets);
    if (area.w <= 0 || area.h <= 0) return 0;
    if (area.h > area.w) return std::min(area.w / kReferenceShort, area.h / kReferenceLong);
    return std::min(area.w / kReferenceLong, area.h / kReferenceShort);
}

PixelRect layoutRect(const UiLayout& layout, int width, int height, float minSidePx,
                     const SafeInsets& insets) {
    return layoutRectAt(layout, width, height, uiScale(width, height, insets), minSidePx, insets);
}

PixelRect layoutRectAt(const UiLayout& layout, int width, int height, float scale, float minSidePx,
                       const SafeInsets& insets) {
    const SafeArea area = safeArea(width, height, insets);
    if (layout.stretch) {
        const float x0 = area.x + layout.anchorX * area.w + layout.offsetX * scale;
        const float y0 = area.y + layout.anchorY * area.h + layout.offsetY * scale;
        const float x1 = area.x + layout.anchorMaxX * area.w + layout.offsetMaxX * scale;
        const float y1 = area.y + layout.anchorMaxY * area.h + layout.offsetMaxY * scale;
        const float w = std::max(x1 - x0, minSidePx), h = std::max(y1 - y0, minSidePx);
        return {(x0 + x1 - w) * 0.5f, (y0 + y1 - h) * 0.5f, w, h};
    }
    UiSpot spot{layout.anchorX, layout.anchorY, layout.offsetX, layout.offsetY, layout.width, layout.height};
    if (layout.portrait && area.h > area.w) spot = *layout.portrait;
    // Anchors are points of the whole safe area, not of a letterboxed reference screen: a control
    // anchored to a corner stays in that corner on ultra-wide and portrait screens alike.
    const float centreX = area.x + spot.anchorX * area.w + spot.offsetX * scale;
    const float centreY = area.y + spot.anchorY * area.h + spot.offsetY * scale;
    const float drawnW = std::max(spot.width, 0.0f) * scale, drawnH = std::max(spot.height, 0.0f) * scale;
    const float w = std::max(drawnW, minSidePx), h = std::max(drawnH, minSidePx);
    const PixelRect r{centreX - w * 0.5f, centreY - h * 0.5f, w, h};
    return w > drawnW || h > drawnH ? keepInside(r, area) : r;
}

}  // namespace barrage
