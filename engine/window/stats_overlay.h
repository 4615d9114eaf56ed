#pragma once
// The frame-statistics corner window (F3), the short notices over the game (F12) and the engine's
// own notice line.
#include <string>
#include <vector>

#include "engine/window/window.h"

struct ImFont;

namespace barrage {

// In the first corner (top right, top left, bottom right, bottom left) that covers none of `keepClear`
// (the game's own UI); top right when every corner is taken.
void drawStatsOverlay(const FrameStats& stats, ImFont* font, float dpScale, const std::vector<PixelRect>& keepClear);
// One line centred near the top of the window.
void drawNotice(const std::string& text, ImFont* font, float dpScale);
// The engine's own notice to the player, one line at the bottom of the screen over everything.
void drawNoticeLine(const std::string& text, ImFont* font, float dpScale);

}  // namespace barrage
