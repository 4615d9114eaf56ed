/*
 * Walks every object tree of a scene from its roots down and adds an error for each moving body
 * that has another moving body above it. The nearest such ancestor travels down the recursion as
 * an argument, so no state is kept between calls.
 */
#include "engine/scene/scene_body_nesting.h"

#include "engine/scene/scene_messages.h"

namespace barrage::scene_internal {
namespace {

bool moves(const ObjectDef& o) { return o.body && !o.body->kinematic; }

// `mover` is the nearest object above `o` with a moving body, or null.
void check(const SceneDef& scene, const ObjectDef& o, const ObjectDef* mover, LoadErrors& errors) {
    if (mover && moves(o))
        addError(errors, scene.file, o.jsonPath + "/body",
                 "a moving body under \"" + mover->name + "\" (" + mover->jsonPath +
                     "), which has a moving body of its own, is not supported: make one of them kinematic "
                     "or take this object out from under it");
    // A kinematic or bodiless object hands on the mover it was given, so a moving grandchild below
    // it is still found.
    const ObjectDef* next = moves(o) ? &o : mover;
    for (const ObjectDef& c : o.children) check(scene, c, next, errors);
}

}  // namespace

void checkBodyNesting(const SceneDef& scene, LoadErrors& errors) {
    for (const ObjectDef& o : scene.objects) check(scene, o, nullptr, errors);
    for (const auto& [name, root] : scene.templates) check(scene, root, nullptr, errors);
}

}  // namespace barrage::scene_internal
