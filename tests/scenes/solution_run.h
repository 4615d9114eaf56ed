#pragma once
// Each shipped level's solution is played once in-process, by the shipped-level test, and that one run
// is judged by every check of it, the cannon levels' checks of their hazards included.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace barrage::test {

// The script with a dump every `every` frames from frame 0 to its last line, kept in frame order.
std::string withDumps(const std::string& script, int every);

// A level with a cannon or a launcher trap in it.
bool isCannonLevel(int level);
// The run's dumps (a dump every ten frames) show the level's hazards firing and their shots cleaned up.
void expectHazardsFireAndTheirShotsAreCleanedUp(int level, const std::vector<nlohmann::json>& dumps);
// While the player stands on the level's floor, no cannon muzzle, trap launcher, tank or helicopter
// the camera shows lies under an on-screen control, at any of the screens tests' screen shapes.
void expectNoHazardInViewUnderAControl(int level, const std::vector<nlohmann::json>& dumps);

}  // namespace barrage::test
