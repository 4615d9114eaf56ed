#include "engine/window/ui_widgets.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <utility>

#include <imgui.h>

#include "engine/window/ui_theme.h"

namespace barrage {

namespace {

ImVec4 toImGui(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}
ImU32 packed(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(toImGui(c));
}

// Sets the font size of the items that follow, in pixels. A minimised window has no size and so
// no scale, which ImGui refuses: its controls still go through (for their releases) at one pixel.
void useFontPx(const UiDrawContext& context, float px) {
    ImGui::SetWindowFontScale(std::max(px, 1.0f) / context.font->FontSize);
}

const char* nextUtf8(const char* s, const char* end) {
    ++s;
    while (s < end && (static_cast<unsigned char>(*s) & 0xC0) == 0x80) ++s;
    return s;
}

// Text wrapped at the rectangle's width, each line centred, the block centred vertically.
void drawCentredText(ImDrawList* list, ImFont* font, float px, const PixelRect& rect, ImU32 color,
                     const std::string& text) {
    if (text.empty() || px <= 0) return;
    const float scale = px / font->FontSize;
    std::vector<std::pair<const char*, const char*>> lines;
    const char* s = text.data();
    const char* end = s + text.size();
    while (s < end) {
        const char* newline = s;
        while (newline < end && *newline != '\n') ++newline;
        const char* lineEnd = rect.w > 0 ? font->CalcWordWrapPositionA(scale, s, newline, rect.w) : newline;
        if (lineEnd <= s) lineEnd = s < newline ? nextUtf8(s, newline) : newline;
        const char* trimmed = lineEnd;
        while (trimmed > s && trimmed[-1] == ' ') --trimmed;
        lines.emplace_back(s, trimmed);
        s = lineEnd;
        while (s < newline && *s == ' ') ++s;
        if (s == newline && newline < end) ++s;
    }
    float y = rect.y + (rect.h - px * static_cast<float>(lines.size())) * 0.5f;
    for (const auto& [begin, stop] : lines) {
        const float w = font->CalcTextSizeA(px, FLT_MAX, 0, begin, stop).x;
        list->AddText(font, px, ImVec2(rect.x + (rect.w - w) * 0.5f, y), color, begin, stop);
        y += px;
    }
}

void drawButton(const UiWidget& widget, const PixelRect& rect, const UiDrawContext& context,
                std::vector<UiEvent>& events) {
    const bool enabled = widget.interactable;
    const bool held = enabled && context.held != nullptr &&
                      std::find(context.held->begin(), context.held->end(), widget.id) != context.held->end();
    const Color& idle = held ? theme::kButtonPressed : theme::kButton;
    const Color& hovered = held ? theme::kButtonPressed : theme::kButtonHovered;
    ImGui::PushStyleColor(ImGuiCol_Button, toImGui(enabled ? idle : theme::kDisabled));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, toImGui(enabled ? hovered : theme::kDisabled));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, toImGui(enabled ? theme::kButtonPressed : theme::kDisabled));
    ImGui::PushStyleColor(ImGuiCol_Text, toImGui(enabled ? theme::kButtonText : theme::kDisabledText));
    ImGui::BeginDisabled(!enabled);
    useFontPx(context, widget.layout.fontSize * context.scale);
    ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y));
    const std::string label = widget.text + "###button";
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(rect.w, rect.h));
    // Press and release drive held controls (movement buttons); a click is press + release on it.
    if (ImGui::IsItemActivated()) events.push_back({UiEvent::Kind::Press, widget.id, 0});
    if (ImGui::IsItemDeactivated()) events.push_back({UiEvent::Kind::Release, widget.id, 0});
    if (clicked && enabled) events.push_back({UiEvent::Kind::Click, widget.id, 0});
    if (enabled && context.targets != nullptr)
        context.targets->push_back({UiTarget::Kind::Button, widget.id, rect});
    ImGui::EndDisabled();
    ImGui::PopStyleColor(4);
}

void drawSlider(const UiWidget& widget, const PixelRect& rect, const UiDrawContext& context,
                std::vector<UiEvent>& events) {
    const float fontPx = widget.layout.fontSize * context.scale;
    const float padY = std::max(0.0f, (rect.h - fontPx) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4 * context.scale, padY));
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, std::max(10.0f, rect.h * 0.6f));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, toImGui(theme::kSliderTrack));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, toImGui(theme::kSliderTrack));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, toImGui(theme::kSliderTrack));
    ImGui::PushStyleColor(ImGuiCol_SliderGrab, toImGui(theme::kSliderGrab));
    ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, toImGui(theme::kSliderGrab));
    ImGui::BeginDisabled(!widget.interactable);
    useFontPx(context, fontPx);
    ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y + std::max(0.0f, (rect.h - (fontPx + 2 * padY)) * 0.5f)));
    ImGui::SetNextItemWidth(rect.w);
    float value = widget.value;
    const float lo = std::min(widget.min, widget.max), hi = std::max(widget.min, widget.max);
    constexpr ImGuiSliderFlags flags =
        ImGuiSliderFlags_NoInput | ImGuiSliderFlags_NoRoundToFormat | ImGuiSliderFlags_AlwaysClamp;
    if (ImGui::SliderFloat("##slider", &value, lo, hi, "", flags))
        events.push_back({UiEvent::Kind::Slide, widget.id, value});
    if (widget.interactable && context.targets != nullptr) {
        // ImGui's own frame of the slider, which is what the mouse hits.
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        const PixelRect frame{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
        context.targets->push_back({UiTarget::Kind::Slider, widget.id, frame});
    }
    ImGui::EndDisabled();
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(2);
}

}  // namespace

void drawWidget(const UiWidget& widget, const UiDrawContext& context, std::vector<UiEvent>& events) {
    // Every control a finger works is big enough to hit.
    const bool control = widget.kind == UiWidget::Kind::Button || widget.kind == UiWidget::Kind::Slider;
    const PixelRect rect =
        layoutRect(widget.layout, context.width, context.height, control ? context.minButtonPx : 0);
    ImDrawList* list = ImGui::GetWindowDrawList();
    ImGui::PushID(static_cast<int>(widget.id));
    switch (widget.kind) {
        case UiWidget::Kind::Panel:
            list->AddRectFilled(ImVec2(rect.x, rect.y), ImVec2(rect.x + rect.w, rect.y + rect.h),
                                packed(widget.color), theme::kCornerRadius * context.scale);
            break;
        case UiWidget::Kind::Label:
            drawCentredText(list, context.font, widget.layout.fontSize * context.scale, rect,
                            packed(widget.color), widget.text);
            break;
        case UiWidget::Kind::Button: drawButton(widget, rect, context, events); break;
        case UiWidget::Kind::Slider: drawSlider(widget, rect, context, events); break;
    }
    ImGui::PopID();
}

}  // namespace barrage
