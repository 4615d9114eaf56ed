#pragma once
// Turns definitions into objects: a whole scene, or one copy of a template.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/scene/scene_def.h"
#include "platform/behaviour.h"

namespace barrage {

class Engine;

class World::SceneBuilder {
public:
    explicit SceneBuilder(Engine& engine) : engine_(engine) {}

    // Templates become dormant objects (no physics, no behaviours running) so references to them
    // and their parts work like any other; then the scene's objects are built.
    void buildScene(const SceneDef& def);
    // A copy of the template object `templateRoot` at a position and rotation.
    Handle<GameObject> spawn(const GameObject& templateRoot, Vec3 position, Quat rotation);

private:
    using Built = std::unordered_map<const ObjectDef*, Handle<GameObject>>;
    struct PendingField {
        Handle<Behaviour> behaviour;
        const FieldInfo* field;
        const RefDef* ref;
    };
    struct PendingBinding {
        Handle<GameObject> button;
        const UiDef* ui;
    };
    struct Build {
        bool isTemplate = false;
        const ObjectDef* templateRoot = nullptr;  // the template this builds (a copy of), else null
        Built withIds;                            // objects of this tree that have an id, by definition
        std::vector<PendingField> fields;
        std::vector<PendingBinding> bindings;
        std::vector<Handle<GameObject>> created;
    };

    Handle<GameObject> buildObject(const ObjectDef& def, Handle<GameObject> parent, Build& build);
    void finish(Build& build);
    Handle<GameObject> lookup(const RefDef& ref, const Build& build) const;
    void addPhysics(GameObject& o, const ObjectDef& def);
    std::optional<UiBinding> binding(const std::optional<BindingDef>& def, const Build& build) const;

    Engine& engine_;
};

using SceneBuilder = World::SceneBuilder;

}  // namespace barrage
