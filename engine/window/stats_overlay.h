#pragma once
// The frame-statistics corner window (F3), the short notices over the game (F12) and the engine's
// own notice line.
#include <string>
#include <vector>

#include "engine/window/window.h"

struct ImFont;

namespace barrage {

// In the first corner of the safe area (top right, top left, bottom right, bottom left) that covers
// none of `keepClear` (the game's own UI), else the first such place along the top or bottom edge;
// top right when there is none.
void drawStatsOverlay(const FrameStats& stats, ImFont* font, float dpScale,
                      const std::vector<PixelRect>& keepClear, const SafeInsets& insets = {});
// One line centred near the top of the safe area.
void drawNotice(const std::string& text, ImFont* font, float dpScale, const SafeInsets& insets = {});
// The engine's own notice to the player, one line at the bottom of the safe area over everything.
void drawNoticeLine(const std::string& text, ImFont* font, float dpScale, const SafeInsets& insets = {});

}  // namespace barrage
