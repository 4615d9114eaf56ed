#include <algorithm>

#include "engine/render/render_frame.h"

namespace barrage {

namespace {
constexpr float kReferenceWidth = 1280;
constexpr float kReferenceHeight = 720;
}  // namespace

float uiScale(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    return std::min(static_cast<float>(width) / kReferenceWidth,
                    static_cast<float>(height) / kReferenceHeight);
}

PixelRect layoutRect(const UiLayout& layout, int width, int height, float minSidePx) {
    const float scale = uiScale(width, height);
    // The reference screen keeps its aspect ratio: the spare room splits evenly on both sides.
    const float left = (static_cast<float>(std::max(width, 0)) - kReferenceWidth * scale) * 0.5f;
    const float top = (static_cast<float>(std::max(height, 0)) - kReferenceHeight * scale) * 0.5f;
    const float centreX = left + (layout.anchorX * kReferenceWidth + layout.offsetX) * scale;
    const float centreY = top + (layout.anchorY * kReferenceHeight + layout.offsetY) * scale;
    const float w = std::max(std::max(layout.width, 0.0f) * scale, minSidePx);
    const float h = std::max(std::max(layout.height, 0.0f) * scale, minSidePx);
    return {centreX - w * 0.5f, centreY - h * 0.5f, w, h};
}

}  // namespace barrage
