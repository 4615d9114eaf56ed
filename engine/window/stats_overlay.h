#pragma once
// The frame-statistics corner window (F3).
#include <string>

#include "engine/window/window.h"

struct ImFont;

namespace barrage {

void drawStatsOverlay(const FrameStats& stats, ImFont* font, float dpScale);
// The engine's own notice to the player, one line at the bottom of the screen over everything.
void drawNoticeLine(const std::string& text, ImFont* font, float dpScale);

}  // namespace barrage
