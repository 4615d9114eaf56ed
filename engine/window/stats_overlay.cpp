#include "engine/window/stats_overlay.h"

#include <algorithm>

#include <imgui.h>

namespace barrage {

void drawStatsOverlay(const FrameStats& stats, ImFont* font, float dpScale) {
    const float margin = 8 * std::max(dpScale, 1.0f);
    ImGui::SetNextWindowPos(ImVec2(margin, margin));
    ImGui::SetNextWindowBgAlpha(0.6f);
    constexpr ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##stats", nullptr, flags)) {
        ImGui::SetWindowFontScale(16 * std::max(dpScale, 1.0f) / font->FontSize);
        ImGui::Text("frame    %6.2f ms", static_cast<double>(stats.frameMs));
        ImGui::Text("physics  %6.2f ms", static_cast<double>(stats.physicsMs));
        ImGui::Text("draws    %6d", stats.drawCalls);
        ImGui::Text("bodies   %6d", stats.bodies);
    }
    ImGui::End();
}

void drawNoticeLine(const std::string& text, ImFont* font, float dpScale) {
    const ImGuiIO& io = ImGui::GetIO();
    const float margin = 8 * std::max(dpScale, 1.0f);
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y - margin), 0, ImVec2(0.5f, 1.0f));
    ImGui::SetNextWindowBgAlpha(0.75f);
    constexpr ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##notice", nullptr, flags)) {
        ImGui::SetWindowFontScale(18 * std::max(dpScale, 1.0f) / font->FontSize);
        ImGui::TextUnformatted(text.c_str());
    }
    ImGui::End();
}

}  // namespace barrage
