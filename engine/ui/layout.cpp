#include <algorithm>

#include "engine/ui/layout.h"

namespace barrage {

namespace {
constexpr float kReferenceWidth = 1280;
constexpr float kReferenceHeight = 720;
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
}  // namespace

float uiScale(int width, int height, const SafeInsets& insets) {
    const SafeArea area = safeArea(width, height, insets);
    if (area.w <= 0 || area.h <= 0) return 0;
    return std::min(area.w / kReferenceWidth, area.h / kReferenceHeight);
}

PixelRect layoutRect(const UiLayout& layout, int width, int height, float minSidePx, const SafeInsets& insets) {
    const SafeArea area = safeArea(width, height, insets);
    const float scale = uiScale(width, height, insets);
    if (layout.stretch) {
        const float x0 = area.x + layout.anchorX * area.w + layout.offsetX * scale;
        const float y0 = area.y + layout.anchorY * area.h + layout.offsetY * scale;
        const float x1 = area.x + layout.anchorMaxX * area.w + layout.offsetMaxX * scale;
        const float y1 = area.y + layout.anchorMaxY * area.h + layout.offsetMaxY * scale;
        const float w = std::max(x1 - x0, minSidePx), h = std::max(y1 - y0, minSidePx);
        return {(x0 + x1 - w) * 0.5f, (y0 + y1 - h) * 0.5f, w, h};
    }
    // Anchors are points of the whole safe area, not of a letterboxed reference screen: a control
    // anchored to a corner stays in that corner on ultra-wide and portrait screens alike.
    const float centreX = area.x + layout.anchorX * area.w + layout.offsetX * scale;
    const float centreY = area.y + layout.anchorY * area.h + layout.offsetY * scale;
    const float w = std::max(std::max(layout.width, 0.0f) * scale, minSidePx);
    const float h = std::max(std::max(layout.height, 0.0f) * scale, minSidePx);
    return {centreX - w * 0.5f, centreY - h * 0.5f, w, h};
}

}  // namespace barrage
