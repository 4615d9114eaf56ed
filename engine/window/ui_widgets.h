#pragma once
// Drawing one UiWidget with Dear ImGui inside the UI layer's full-screen window.
#include <cstdint>
#include <vector>

#include "engine/ui/layout.h"

struct ImFont;

namespace barrage {

// Where an interactable control was drawn, in window pixels, for fingers to hit.
struct UiTarget {
    enum class Kind : std::uint8_t { Button, Slider } kind = Kind::Button;
    std::uint32_t widget = 0;
    PixelRect rect;
};

struct UiDrawContext {
    ImFont* font = nullptr;
    int width = 0, height = 0;                         // window pixels
    float scale = 1;                                   // uiScale of the window
    float minButtonPx = 0;                             // the smallest side of a button on screen
    const std::vector<std::uint32_t>* held = nullptr;  // buttons a finger holds: drawn pressed
    std::vector<UiTarget>* targets = nullptr;          // interactable controls, in draw order
    bool dragging = false;  // the pointer is scrolling a grid: letting go over a button is no click
};

void drawWidget(const UiWidget& widget, const UiDrawContext& context, std::vector<UiEvent>& events);

}  // namespace barrage
