#pragma once
// The frame-statistics corner window (F3).
#include "engine/window/window.h"

struct ImFont;

namespace barrage {

void drawStatsOverlay(const FrameStats& stats, ImFont* font, float dpScale);

}  // namespace barrage
