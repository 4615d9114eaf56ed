#pragma once
// Pieces the solver's files share.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/barrage/solver.h"

namespace barrage {

class GameObject;
class World;

// One line of a plan's script; `group` is the decision it comes from (-1: the closing lines), so
// the lines of one decision move together when the plan's timing is shaken.
struct ScriptLine {
    std::int64_t frame = 0;
    std::string text;
    int group = -1;
};

std::vector<ScriptLine> planLines(const std::vector<SolverMove>& plan, const SolverControls& controls,
                                  const SolverOptions& options, std::int64_t winFrame);
std::string linesText(std::vector<ScriptLine> lines);  // sorted by frame, file order kept within one
void forEachSceneObject(World& world, const std::function<void(GameObject&)>& fn);

}  // namespace barrage
