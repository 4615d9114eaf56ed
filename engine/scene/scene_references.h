#pragma once
// The checks that need the whole file read: ids, "@id" and "$template" references, the
// components a reference must provide, and binding targets.
#include "engine/scene/scene_def.h"
#include "engine/scene/scene_loader.h"
#include "platform/registry.h"

namespace barrage::scene_internal {

void checkSceneReferences(const SceneDef& scene, const Registry& registry, LoadErrors& errors);

}  // namespace barrage::scene_internal
