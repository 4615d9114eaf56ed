/*
 * Formats millisecond times for the level buttons and the win panel.
 */
#include "game/flow/level_records.h"

#include <cstdio>

namespace barrage::game {

std::string secondsText(std::int32_t milliseconds) {
    if (milliseconds <= 0) return "-";
    // Adding 5 rounds half up; 64 bits keep it from overflowing: 8526 gives 853, "8.53 s".
    const std::int64_t hundredths = (std::int64_t(milliseconds) + 5) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld s", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    return text;
}

}  // namespace barrage::game
