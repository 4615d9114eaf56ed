#pragma once
// What the store keeps of each level beside "LevelPassed": the best winning time and whether a win
// came without a hit. Keys of their own, so the two keys of the saved progress keep their meaning.
#include <cstdint>
#include <string>

namespace barrage::game {

// Milliseconds of game time from the level's start to the goal; 0 (missing) is none yet.
inline std::string bestTimeKey(std::int32_t level) { return "BestTime." + std::to_string(level); }
// 1 once the level has been won without a hit.
inline std::string medalKey(std::int32_t level) { return "NoHitMedal." + std::to_string(level); }

// "8.53 s": hundredths, rounded; "-" for none.
std::string secondsText(std::int32_t milliseconds);

}  // namespace barrage::game
