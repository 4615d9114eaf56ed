#pragma once
// Counters the game keeps (bonus, health) stop at the 32-bit bounds instead of wrapping.
#include <cstdint>
#include <limits>

namespace barrage::game {

inline std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    std::int64_t sum = std::int64_t(a) + std::int64_t(b);
    if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(sum);
}

}  // namespace barrage::game
