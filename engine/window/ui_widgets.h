#pragma once
// Drawing one UiWidget with Dear ImGui inside the UI layer's full-screen window.
#include <vector>

#include "engine/render/render_frame.h"

struct ImFont;

namespace barrage {

struct UiDrawContext {
    ImFont* font = nullptr;
    int width = 0, height = 0;  // window pixels
    float scale = 1;            // uiScale of the window
    float minButtonPx = 0;      // the smallest side of a button on screen
};

void drawWidget(const UiWidget& widget, const UiDrawContext& context, std::vector<UiEvent>& events);

}  // namespace barrage
