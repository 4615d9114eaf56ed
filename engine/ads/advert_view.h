#pragma once
// The test advert as the window shows it: a screen-filling card with a countdown and Skip, and
// Close, which works once the countdown has run out (Skip is gone by then). Its controls have widget ids of
// their own, apart from the scene's.
#include <cstdint>
#include <vector>

#include "engine/ads/ad_service.h"
#include "engine/ui/ui_frame.h"

namespace barrage {

inline constexpr std::uint32_t kAdvertSkipWidget = 0xFFFFFF01u;
inline constexpr std::uint32_t kAdvertCloseWidget = 0xFFFFFF02u;
inline bool isAdvertWidget(std::uint32_t id) { return id == kAdvertSkipWidget || id == kAdvertCloseWidget; }

// The widgets of the advert on screen, in draw order.
void advertWidgets(const AdvertOnScreen& advert, std::vector<UiWidget>& out);
// Where its two buttons are, for dumps.
UiLayout advertSkipLayout();
UiLayout advertCloseLayout(const AdvertOnScreen& advert);  // alone in the middle once Skip has gone
bool advertCanClose(const AdvertOnScreen& advert);
bool advertCanSkip(const AdvertOnScreen& advert);

}  // namespace barrage
