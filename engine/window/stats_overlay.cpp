/*
 * Draws three ImGui windows that take no input: a box of frame statistics and two notices. All of
 * them scale with the density, taken as at least 1, and place themselves within the safe insets.
 * The statistics box searches for a spot that covers none of the rectangles it is given, while the
 * notices sit centred at the top and at the bottom. Each call belongs inside an ImGui frame.
 */
#include "engine/window/stats_overlay.h"

#include <algorithm>

#include <imgui.h>

namespace barrage {

namespace {
// Boxes that only share an edge do not overlap: one ending at 100 and one starting at 100 are
// clear of each other.
bool overlaps(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
}  // namespace

void drawStatsOverlay(const FrameStats& stats, ImFont* font, float dpScale,
                      const std::vector<PixelRect>& keepClear, const SafeInsets& insets) {
    const float dp = std::max(dpScale, 1.0f);
    const float margin = 8 * dp;
    const float fontPx = 16 * dp;
    // These are printf formats: the first two need a double and the last two an int, in the order
    // of the Text calls below.
    const char* lines[] = {"frame    %6.2f ms", "physics  %6.2f ms", "draws    %6d", "bodies   %6d"};
    // Its size before drawing: the widest line at the overlay's font, plus ImGui's window padding.
    const ImVec2 pad = ImGui::GetStyle().WindowPadding;
    // The sample number is one character wider than the %6.2f field, so usual values fit without
    // the box changing size.
    const float textW = font->CalcTextSizeA(fontPx, 1e9f, 0, "physics  9999.99 ms").x;
    const float w = textW + 2 * pad.x;
    const float h = 4 * (fontPx + ImGui::GetStyle().ItemSpacing.y) + 2 * pad.y;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float left = insets.left + margin, top = insets.top + margin;
    // Both are positions for the box's top left corner: a display 1280 wide, a box of 200, a
    // margin of 8 and no insets give 1280 - 8 - 200 = 1072.
    const float right = display.x - insets.right - margin - w,
                bottom = display.y - insets.bottom - margin - h;
    auto clear = [&](float x, float y) {
        const PixelRect box{x, y, w, h};
        return std::none_of(keepClear.begin(), keepClear.end(),
                            [&](const PixelRect& r) { return overlaps(box, r); });
    };
    // A top corner first, else a free place along the top edge, then the same along the bottom;
    // top right when the edges are full too. The top comes first whatever the bottom holds, so the
    // overlay stays put when the on-screen controls at the bottom go (a level lost).
    ImVec2 at(right, top);
    bool found = false;
    const float step = 8 * dp;
    for (float y : {top, bottom}) {
        for (float x : {right, left})
            if (!found && clear(x, y)) {
                at = ImVec2(x, y);
                found = true;
            }
        // With right at 1072, a box of 200, steps of 8 and controls over 0 to 100 and 1000 to
        // 1280, both corners are taken and the scan stops at 800, where the box just touches the
        // control at 1000.
        for (float x = right; !found && x >= left; x -= step)
            if (clear(x, y)) {
                at = ImVec2(x, y);
                found = true;
            }
    }
    ImGui::SetNextWindowPos(at);
    ImGui::SetNextWindowSize(ImVec2(w, h));
    ImGui::SetNextWindowBgAlpha(0.6f);
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                       ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##stats", nullptr, flags)) {
        // The scale is relative to the font's own size: a 32 pixel font shown at 16 needs 0.5.
        ImGui::SetWindowFontScale(fontPx / font->FontSize);
        ImGui::Text(lines[0], static_cast<double>(stats.frameMs));
        ImGui::Text(lines[1], static_cast<double>(stats.physicsMs));
        ImGui::Text(lines[2], stats.drawCalls);
        ImGui::Text(lines[3], stats.bodies);
    }
    // ImGui wants End() after every Begin(), even one that returned false.
    ImGui::End();
}

void drawNotice(const std::string& text, ImFont* font, float dpScale, const SafeInsets& insets) {
    const float dp = std::max(dpScale, 1.0f);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The middle of the safe area, not of the display: a width of 1000 with a left inset of 100
    // gives 100 + 900 / 2 = 550.
    const float middle = insets.left + (display.x - insets.left - insets.right) * 0.5f;
    // The window sizes itself to its text, so its width is not known here; the pivot of 0.5 lets
    // ImGui centre it.
    ImGui::SetNextWindowPos(ImVec2(middle, insets.top + 8 * dp), 0, ImVec2(0.5f, 0));
    ImGui::SetNextWindowBgAlpha(0.75f);
    constexpr ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##shortNotice", nullptr, flags)) {
        ImGui::SetWindowFontScale(18 * dp / font->FontSize);
        // Unformatted, so a percent sign in the text is shown as it is.
        ImGui::TextUnformatted(text.c_str());
    }
    ImGui::End();
}

void drawNoticeLine(const std::string& text, ImFont* font, float dpScale, const SafeInsets& insets) {
    const ImGuiIO& io = ImGui::GetIO();
    const float margin = 8 * std::max(dpScale, 1.0f);
    const float middle = insets.left + (io.DisplaySize.x - insets.left - insets.right) * 0.5f;
    // A vertical pivot of 1 pins the bottom edge, so taller text grows upwards and stays on the
    // display.
    ImGui::SetNextWindowPos(ImVec2(middle, io.DisplaySize.y - insets.bottom - margin), 0, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowBgAlpha(0.75f);
    constexpr ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    // Its id differs from that of drawNotice(), or both texts would land in one window when shown
    // in the same frame.
    if (ImGui::Begin("##notice", nullptr, flags)) {
        ImGui::SetWindowFontScale(18 * std::max(dpScale, 1.0f) / font->FontSize);
        ImGui::TextUnformatted(text.c_str());
    }
    ImGui::End();
}

}  // namespace barrage
