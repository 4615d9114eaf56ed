#pragma once
// Where "@id" and "$template" references of one scene lead. The scene builder and `barrage check`
// both ask this, so what the check accepts is what gets built.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/scene_def.h"

namespace barrage {

class SceneIds {
public:
    using OnDuplicate = std::function<void(const ObjectDef& repeated, const ObjectDef& first)>;

    // Takes the ids of the scene's objects and, apart, of each template; an id used twice in one of
    // them keeps its first object and is told to `onDuplicate`. `scene` must outlive this.
    explicit SceneIds(const SceneDef& scene, const OnDuplicate& onDuplicate = {});

    // The object `ref` leads to, written inside the template rooted at `templateRoot` (or among the
    // scene's objects when that is null): "$name" is a template's root; "@id" is the template's own
    // object with that id, else the scene's. Null when it leads nowhere.
    const ObjectDef* resolve(const RefDef& ref, const ObjectDef* templateRoot) const;
    // What such a reference may name, for "did you mean" hints.
    std::vector<std::string_view> names(RefDef::Kind kind, const ObjectDef* templateRoot) const;

private:
    using Table = std::unordered_map<std::string_view, const ObjectDef*>;
    void collect(const ObjectDef& o, Table& table, const OnDuplicate& onDuplicate);

    const SceneDef& scene_;
    Table sceneIds_;
    std::unordered_map<const ObjectDef*, Table> templateIds_;  // by template root
};

}  // namespace barrage
