/*
 * Indexes the ids of a scene once, at construction, and answers lookups from those tables. The
 * scene's objects share one table and each template gets its own, keyed by the address of its
 * root. Keys are views of the ids inside the SceneDef, so the scene must neither change nor move
 * while the index is in use.
 */
#include "engine/scene/scene_ids.h"

namespace barrage {

SceneIds::SceneIds(const SceneDef& scene, const OnDuplicate& onDuplicate) : scene_(scene) {
    for (const ObjectDef& o : scene.objects) collect(o, sceneIds_, onDuplicate);
    for (const auto& [name, root] : scene.templates) collect(root, templateIds_[&root], onDuplicate);
}

void SceneIds::collect(const ObjectDef& o, Table& table, const OnDuplicate& onDuplicate) {
    if (!o.id.empty()) {
        auto [it, fresh] = table.emplace(o.id, &o);
        // emplace does not replace an existing entry, so `it` points at the first object with this
        // id.
        if (!fresh && onDuplicate) onDuplicate(o, *it->second);
    }
    for (const ObjectDef& c : o.children) collect(c, table, onDuplicate);
}

const ObjectDef* SceneIds::resolve(const RefDef& ref, const ObjectDef* templateRoot) const {
    if (ref.kind == RefDef::Kind::Template) {
        auto it = scene_.templates.find(ref.name);
        return it == scene_.templates.end() ? nullptr : &it->second;
    }
    // `templateRoot` must be the address of the root inside the scene's own map; a copy is not
    // found here and falls through to the scene's ids.
    if (templateRoot)
        if (auto local = templateIds_.find(templateRoot); local != templateIds_.end())
            if (auto it = local->second.find(ref.name); it != local->second.end()) return it->second;
    auto it = sceneIds_.find(ref.name);
    return it == sceneIds_.end() ? nullptr : it->second;
}

std::vector<std::string_view> SceneIds::names(RefDef::Kind kind, const ObjectDef* templateRoot) const {
    std::vector<std::string_view> out;
    if (kind == RefDef::Kind::Template) {
        for (const auto& [name, root] : scene_.templates) out.push_back(name);
        return out;
    }
    if (templateRoot)
        if (auto local = templateIds_.find(templateRoot); local != templateIds_.end())
            for (const auto& [id, object] : local->second) out.push_back(id);
    for (const auto& [id, object] : sceneIds_) out.push_back(id);
    return out;
}

}  // namespace barrage
