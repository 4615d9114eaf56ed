#pragma once
// The checks that need the whole file read: ids, "@id" and "$template" references, the
// components a reference must provide, and binding targets.
#include <string>
#include <unordered_set>

#include "engine/scene/scene_def.h"
#include "engine/scene/scene_loader.h"
#include "platform/registry.h"

namespace barrage::scene_internal {

// What the reader could not make out, already reported. References into it are not judged, so
// one fault never turns into many.
struct ReadDoubts {
    std::unordered_set<std::string> objects;  // JSON paths of objects with an unreadable part
    bool objectsMissing = false;              // an object or an id could not be read
};

void checkSceneReferences(const SceneDef& scene, const Registry& registry, const ReadDoubts& doubts,
                          LoadErrors& errors);

}  // namespace barrage::scene_internal
