#pragma once
// Which bodies may sit under which: the one arrangement of the hierarchy physics cannot follow.
#include "engine/scene/scene_def.h"
#include "engine/scene/scene_loader.h"

namespace barrage::scene_internal {

// A moving (not kinematic) body under an object with a moving body of its own: both would own the
// child's place, so it is refused.
void checkBodyNesting(const SceneDef& scene, LoadErrors& errors);

}  // namespace barrage::scene_internal
