/*
 * Draws one placed widget at a time into the current ImGui window and reports what the pointer did
 * to it as UI events. drawWidget handles clipping, ids and the focus ring and passes each kind to
 * its own helper. Buttons and sliders also add themselves to the context's targets, which is how
 * fingers later find the controls ImGui's single pointer does not cover. Styles, ids and clip
 * rectangles are stacks in ImGui, so each push here needs its pop before the widget is done.
 */
#include "engine/window/ui_widgets.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include <imgui.h>

#include "engine/render/piece_random.h"
#include "engine/ui/ui_placement.h"
#include "engine/window/ui_theme.h"

namespace barrage {

namespace {

ImVec4 toImGui(const Color& c) { return {c.r, c.g, c.b, c.a}; }
ImU32 packed(const Color& c) { return ImGui::ColorConvertFloat4ToU32(toImGui(c)); }

// Sets the font size of the items that follow, in pixels. A minimised window has no size and so
// no scale, which ImGui refuses: its controls still go through (for their releases) at one pixel.
void useFontPx(const UiDrawContext& context, float px) {
    // The window scale multiplies the font's own size, so 32 pixels from a font of size 64 needs a
    // scale of 0.5.
    ImGui::SetWindowFontScale(std::max(px, 1.0f) / context.font->FontSize);
}

// Steps over one character, needing s < end: continuation bytes have the top bits 10, so a
// two-byte letter is passed whole and never cut in half.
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
        // When not even one character fits, the wrap position can be s itself. Taking one
        // character anyway keeps the loop moving; an empty line ends at its newline.
        if (lineEnd <= s) lineEnd = s < newline ? nextUtf8(s, newline) : newline;
        const char* trimmed = lineEnd;
        while (trimmed > s && trimmed[-1] == ' ') --trimmed;
        lines.emplace_back(s, trimmed);
        // Spaces at a wrap are dropped, so the next line does not start indented and off centre.
        s = lineEnd;
        while (s < newline && *s == ' ') ++s;
        // Steps past the newline itself. "a\n\nb" gives three lines, the middle one empty but
        // still taking its height, while a newline at the very end adds none.
        if (s == newline && newline < end) ++s;
    }
    // Two lines of 20 pixels in a rectangle 100 high start 30 below its top. A block taller than
    // the rectangle sticks out equally above and below.
    float y = rect.y + (rect.h - px * static_cast<float>(lines.size())) * 0.5f;
    for (const auto& [begin, stop] : lines) {
        const float w = font->CalcTextSizeA(px, FLT_MAX, 0, begin, stop).x;
        list->AddText(font, px, ImVec2(rect.x + (rect.w - w) * 0.5f, y), color, begin, stop);
        y += px;
    }
}

// A tick in the top right corner of a button, in the mark's colour.
void drawCheckMark(ImDrawList* list, const PixelRect& rect) {
    // Sized by the shorter side: a 200 by 60 button gives s = 19.2, so a disc of radius about 12
    // centred 14.4 in from the top and right edges.
    const float s = std::min(rect.w, rect.h) * 0.32f;
    const ImVec2 c(rect.x + rect.w - s * 0.75f, rect.y + s * 0.75f);
    list->AddCircleFilled(c, s * 0.62f, packed(theme::kMark));
    const ImVec2 points[] = {{c.x - s * 0.32f, c.y + s * 0.02f},
                             {c.x - s * 0.08f, c.y + s * 0.26f},
                             {c.x + s * 0.34f, c.y - s * 0.24f}};
    list->AddPolyline(points, 3, packed(theme::kButtonText), ImDrawFlags_None, std::max(2.0f, s * 0.14f));
}

void drawFocusRing(ImDrawList* list, const PixelRect& rect, const UiDrawContext& context) {
    // The stroke is centred half its thickness outside the rectangle, so the ring surrounds the
    // control instead of covering its edge. A minButtonPx of 96 gives 6 pixels.
    const float t = std::max(3.0f, context.minButtonPx / 16);
    list->AddRect(ImVec2(rect.x - t * 0.5f, rect.y - t * 0.5f),
                  ImVec2(rect.x + rect.w + t * 0.5f, rect.y + rect.h + t * 0.5f), packed(theme::kFocus),
                  theme::kCornerRadius * context.scale + t * 0.5f, ImDrawFlags_None, t);
}

// A celebrating label pops: it starts a third larger and settles with a small bounce.
float popScale(float seconds) {
    constexpr float kPopSeconds = 0.8f;
    // Written as a negated comparison so that NaN also yields the normal size.
    if (!(seconds >= 0) || seconds >= kPopSeconds) return 1;
    // Starts at 1.35, dips to about 0.93 near 0.3 s and is within half a percent of 1 at the
    // cut-off, so the end shows no jump.
    return 1 + 0.35f * std::exp(-5 * seconds) * std::cos(9 * seconds);
}

// A celebrating panel throws a burst of confetti from its top edge, drawn over everything. Each
// piece's path is a function of its number and the seconds since the panel appeared alone, so
// equal runs draw equal frames.
void drawConfetti(const PixelRect& panel, float seconds, float scale) {
    constexpr float kSeconds = 1.6f;
    constexpr int kPieces = 64;
    if (!(seconds >= 0) || seconds >= kSeconds) return;
    static const ImU32 kColors[] = {IM_COL32(255, 214, 64, 255), IM_COL32(255, 92, 92, 255),
                                    IM_COL32(80, 200, 255, 255), IM_COL32(120, 230, 120, 255),
                                    IM_COL32(240, 130, 255, 255)};
    // The foreground list lies above all windows and does not take the widget's clip rectangle, so
    // pieces can fly outside the panel.
    ImDrawList* list = ImGui::GetForegroundDrawList();
    // Full strength until 1.2 s, half at 1.4 s and gone at 1.6 s.
    const float fade = std::min(1.0f, (kSeconds - seconds) / 0.4f);
    for (int i = 0; i < kPieces; ++i) {
        // The order of the next() calls below is part of each piece's path: swapping or adding one
        // changes the whole burst.
        PieceRandom piece(i);
        const float angle = 3.14159265f * (0.15f + 0.7f * piece.next());  // upward, left to right
        const float speed = (420 + 520 * piece.next()) * scale;
        const float spin = (piece.next() - 0.5f) * 16;
        const float x0 = panel.x + panel.w * (0.2f + 0.6f * piece.next());
        const float x = x0 - std::cos(angle) * speed * seconds;
        // At scale 1 the fall is 750 pixels after one second, enough to bring a piece thrown
        // straight up at 600 a second 150 below the panel's top.
        const float fall = 0.5f * 1500 * scale * seconds * seconds;  // gravity, in pixels
        const float y = panel.y - std::sin(angle) * speed * seconds + fall;
        const float a = spin * seconds + angle, c = std::cos(a), s = std::sin(a);
        const float hw = 7 * scale, hh = 4 * scale;
        // Rotates a corner, given in units of half the width and height, by the angle a around the
        // piece's centre.
        auto corner = [&](float u, float v) {
            return ImVec2(x + c * u * hw - s * v * hh, y + s * u * hw + c * v * hh);
        };
        const ImU32 alpha = static_cast<ImU32>(255 * fade) << IM_COL32_A_SHIFT;
        // Replaces the colour's alpha byte with the fade and leaves its other channels alone.
        list->AddQuadFilled(corner(1, 1), corner(-1, 1), corner(-1, -1), corner(1, -1),
                            (kColors[i % 5] & ~IM_COL32_A_MASK) | alpha);
    }
}

void drawButton(const UiWidget& widget, const PixelRect& rect, const UiDrawContext& context,
                std::vector<UiEvent>& events) {
    const bool enabled = widget.interactable;
    // ImGui follows one pointer and does not know about other fingers, so a button they hold gets
    // the pressed colour in both its idle and hovered states.
    const bool held = enabled && context.held != nullptr &&
                      std::find(context.held->begin(), context.held->end(), widget.id) != context.held->end();
    const Color& idle =
        held ? theme::kButtonPressed : (widget.marked ? theme::kButtonMarked : theme::kButton);
    const Color& hovered =
        held ? theme::kButtonPressed : (widget.marked ? theme::kButtonMarked : theme::kButtonHovered);
    ImGui::PushStyleColor(ImGuiCol_Button, toImGui(enabled ? idle : theme::kDisabled));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, toImGui(enabled ? hovered : theme::kDisabled));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, toImGui(enabled ? theme::kButtonPressed : theme::kDisabled));
    ImGui::PushStyleColor(ImGuiCol_Text, toImGui(enabled ? theme::kButtonText : theme::kDisabledText));
    // A blocked button ignores the pointer too, but keeps its enabled colours; only one that is
    // not interactable turns grey.
    ImGui::BeginDisabled(!enabled || widget.blocked);
    // A positive textScale replaces the context's scale rather than multiplying it.
    useFontPx(context, widget.layout.fontSize * (widget.textScale > 0 ? widget.textScale : context.scale));
    ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y));
    // ImGui takes the id from "###" onwards, so a button whose text changes while it is held stays
    // the same item. The id pushed by drawWidget tells buttons apart.
    const std::string label = widget.text + "###button";
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(rect.w, rect.h));
    // Press and release drive held controls (movement buttons); a click is press + release on it.
    if (ImGui::IsItemActivated()) events.push_back({UiEvent::Kind::Press, widget.id, 0});
    // Deactivation comes wherever the pointer lets go, so a movement button is released even when
    // the pointer has slid off it.
    if (ImGui::IsItemDeactivated()) events.push_back({UiEvent::Kind::Release, widget.id, 0});
    // Click follows Release, the same order TouchButtons::lift queues them in. A drag that
    // scrolled a grid drops the click but not the release.
    if (clicked && enabled && !context.dragging) events.push_back({UiEvent::Kind::Click, widget.id, 0});
    // Only the part inside the clip is offered to fingers, matching what the mouse can hit.
    if (enabled && !widget.blocked && context.targets != nullptr)
        context.targets->push_back(
            {UiTarget::Kind::Button, widget.id, widget.clipped ? intersect(rect, widget.clip) : rect});
    ImGui::EndDisabled();
    ImGui::PopStyleColor(4);
    if (widget.marked) drawCheckMark(ImGui::GetWindowDrawList(), rect);
}

void drawSlider(const UiWidget& widget, const PixelRect& rect, const UiDrawContext& context,
                std::vector<UiEvent>& events) {
    const float fontPx = widget.layout.fontSize * context.scale;
    // ImGui makes a slider as tall as its font plus twice the padding, so this padding fills the
    // rectangle: height 60 with font 20 gives 20 above and below.
    const float padY = std::max(0.0f, (rect.h - fontPx) * 0.5f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4 * context.scale, padY));
    // At least 10 pixels wide, and 36 on a slider 60 high, so the grab grows with the control.
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, std::max(10.0f, rect.h * 0.6f));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, toImGui(theme::kSliderTrack));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, toImGui(theme::kSliderTrack));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, toImGui(theme::kSliderTrack));
    ImGui::PushStyleColor(ImGuiCol_SliderGrab, toImGui(theme::kSliderGrab));
    ImGui::PushStyleColor(ImGuiCol_SliderGrabActive, toImGui(theme::kSliderGrab));
    ImGui::BeginDisabled(!widget.interactable || widget.blocked);
    useFontPx(context, fontPx);
    ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y + std::max(0.0f, (rect.h - (fontPx + 2 * padY)) * 0.5f)));
    ImGui::SetNextItemWidth(rect.w);
    // ImGui edits this copy; the widget stays as it was and the new value leaves only in the Slide
    // event.
    float value = widget.value;
    // Bounds given in reverse are put in order, so 10 and 0 still run from 0 on the left to 10 on
    // the right.
    const float lo = std::min(widget.min, widget.max), hi = std::max(widget.min, widget.max);
    constexpr ImGuiSliderFlags flags =
        ImGuiSliderFlags_NoInput | ImGuiSliderFlags_NoRoundToFormat | ImGuiSliderFlags_AlwaysClamp;
    if (ImGui::SliderFloat("##slider", &value, lo, hi, "", flags))
        events.push_back({UiEvent::Kind::Slide, widget.id, value});
    // Added after SliderFloat, because the item rectangle read below belongs to the last item
    // submitted.
    if (widget.interactable && !widget.blocked && context.targets != nullptr) {
        // ImGui's own frame of the slider, which is what the mouse hits.
        const ImVec2 from = ImGui::GetItemRectMin(), to = ImGui::GetItemRectMax();
        const PixelRect frame{from.x, from.y, to.x - from.x, to.y - from.y};
        context.targets->push_back({UiTarget::Kind::Slider, widget.id, frame});
    }
    ImGui::EndDisabled();
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(2);
}

}  // namespace

// Needs an open ImGui window and a rectangle already worked out, as UiLayer::draw does before
// calling. Events are appended, never cleared, and later widgets paint over earlier ones.
void drawWidget(const UiWidget& widget, const UiDrawContext& context, std::vector<UiEvent>& events) {
    // Every control a finger works is big enough to hit.
    const PixelRect& rect = widget.rect;
    // Leaving before anything is pushed keeps the stacks balanced, and the hidden control is
    // neither shown to ImGui nor added to the targets.
    if (widget.clipped && (widget.clip.w <= 0 || widget.clip.h <= 0 || intersect(rect, widget.clip).w <= 0 ||
                           intersect(rect, widget.clip).h <= 0))
        return;  // scrolled out of its grid's view
    ImDrawList* list = ImGui::GetWindowDrawList();
    // ImGui's clip also bounds what the mouse hovers, so a button half out of view is hit only where it
    // shows.
    if (widget.clipped)
        ImGui::PushClipRect(ImVec2(widget.clip.x, widget.clip.y),
                            ImVec2(widget.clip.x + widget.clip.w, widget.clip.y + widget.clip.h), true);
    // Every button and slider uses the same label id, so widget ids must differ within a window or
    // two controls would act as one item.
    ImGui::PushID(static_cast<int>(widget.id));
    switch (widget.kind) {
        case UiWidget::Kind::Panel:
            list->AddRectFilled(ImVec2(rect.x, rect.y), ImVec2(rect.x + rect.w, rect.y + rect.h),
                                packed(widget.color), theme::kCornerRadius * context.scale);
            if (widget.celebrate) drawConfetti(rect, widget.shownSeconds, context.scale);
            break;
        case UiWidget::Kind::Label: {
            // Only the font size pops; the rectangle stays, so the text grows around its centre,
            // though a tight label may wrap differently while large.
            const float pop = widget.celebrate ? popScale(widget.shownSeconds) : 1;
            drawCentredText(
                list, context.font,
                widget.layout.fontSize * (widget.textScale > 0 ? widget.textScale : context.scale) * pop,
                rect, packed(widget.color), widget.text);
            break;
        }
        case UiWidget::Kind::Button: drawButton(widget, rect, context, events); break;
        case UiWidget::Kind::Slider: drawSlider(widget, rect, context, events); break;
    }
    // Drawn after the control so that it lies on top, and before the clip is popped so that it
    // does not spill out of a scrolling grid.
    if (widget.focused) drawFocusRing(list, rect, context);
    ImGui::PopID();
    if (widget.clipped) ImGui::PopClipRect();
}

}  // namespace barrage
