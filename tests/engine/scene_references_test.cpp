// "@id" and "$template" references: what `barrage check` accepts is what the scene builder wires,
// and what it refuses the builder leaves none, fixture by fixture, in scenes and in spawned copies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/scene_loader.h"
#include "tests/support/test_support.h"

namespace barrage {
namespace {

// Its references as scene data wires them; `expect` says where `target` should lead: an object's
// path, "template:NAME" for a template, or "" for nowhere (the check must refuse it).
class Aim : public Behaviour {
public:
    // A handle to a template has this same type, so whereItLeads has to ask isTemplate() to tell a
    // template from an object in the scene.
    Handle<GameObject> target;
    Handle<RigidBody> body;
    std::string expect;
    static void describe(ClassBuilder<Aim>& c) {
        // These strings are the keys the fixtures use. The test reads "target" by name and takes
        // every other reference field for `body`, so a third reference field here would need its
        // own case there.
        c.field("target", &Aim::target).field("body", &Aim::body).field("expect", &Aim::expect);
    }
};

void registerAim(Registry& r) { r.add<Aim>("Aim"); }

struct Fixture {
    // Becomes the test's name suffix, so it has to be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* json;
};

// Each Aim is one case. "@balll" and "$Shott" are misspelt on purpose. "@tip" is an id inside
// Shot, so it leads to Shot/Tip from within a copy of Shot but nowhere from Peeks or Other, while
// "@ground" inside Shot reaches the scene's Ground. The name "player" is used both by Nose and by
// a scene object.
const Fixture kFixtures[] = {
    {"SceneIds", R"({"format": 1, "name": "ids", "objects": [
      {"name": "Ground", "id": "ground", "collider": {}},
      {"name": "Ball", "id": "ball", "body": {"mass": 1}, "collider": {"shape": "sphere"}},
      {"name": "A", "behaviours": [{"type": "Aim", "target": "@ground", "body": "@ball", "expect": "Ground"}]},
      {"name": "B", "id": "b", "behaviours": [{"type": "Aim", "target": "@b", "body": "@ground", "expect": "B"}]},
      {"name": "C", "behaviours": [{"type": "Aim", "target": "@balll", "expect": ""}]}
    ]})"},
    {"TemplateIds", R"({"format": 1, "name": "templates",
      "templates": {
        "Shot": {"name": "Shot", "id": "self", "body": {"mass": 1}, "collider": {},
          "behaviours": [{"type": "Aim", "target": "@tip", "body": "@self", "expect": "Shot/Tip"}],
          "children": [
            {"name": "Tip", "id": "tip",
             "behaviours": [{"type": "Aim", "target": "@ground", "body": "@player", "expect": "Ground"}]},
            {"name": "Nose", "id": "player",
             "behaviours": [{"type": "Aim", "target": "$Other", "expect": "template:Other"}]}]},
        "Other": {"name": "Other",
          "behaviours": [{"type": "Aim", "target": "@tip", "body": "@player", "expect": ""}]}},
      "objects": [
        {"name": "Ground", "id": "ground", "collider": {}},
        {"name": "Player", "id": "player", "body": {"mass": 1}, "collider": {}},
        {"name": "MakesShots", "behaviours": [{"type": "Aim", "target": "$Shot", "expect": "template:Shot"}]},
        {"name": "MakesOthers", "behaviours": [{"type": "Aim", "target": "$Other", "expect": "template:Other"}]},
        {"name": "Typo", "behaviours": [{"type": "Aim", "target": "$Shott", "expect": ""}]},
        {"name": "Peeks", "behaviours": [{"type": "Aim", "target": "@tip", "expect": ""}]}
      ]})"},
};

bool refused(const LoadErrors& errors, const std::string& jsonPath) {
    // The separators on both sides make the whole path match, so an error about a longer path that
    // merely starts or ends with this one does not count.
    for (const std::string& line : errors.lines)
        if (line.find(": " + jsonPath + ": ") != std::string::npos) return true;
    return false;
}

std::string whereItLeads(const World& w, Handle<GameObject> h) {
    const GameObject* o = w.object(h);
    // A handle that resolves to no object gives the same "" that a fixture uses for "nowhere".
    if (!o) return "";
    return o->isTemplate() ? "template:" + o->name() : w.path(*o);
}

// Depth first, each parent before its children. A handle that does not resolve is skipped along
// with whatever lies below it.
template <class F>
void forEachObject(const World& w, const std::vector<Handle<GameObject>>& list, F&& f) {
    for (const auto& h : list)
        if (const GameObject* o = w.object(h)) {
            f(*o);
            // Passed on as an lvalue, not forwarded, because the same callable is used again for
            // the next sibling.
            forEachObject(w, o->children(), f);
        }
}

class SceneReferences : public ::testing::TestWithParam<Fixture> {};

TEST_P(SceneReferences, TheCheckAndTheBuilderAgree) {
    test::TestEngine t(registerAim);
    auto def = std::make_shared<SceneDef>();
    LoadErrors errors;
    // Errors are collected and not asserted empty, since the fixtures hold bad references. The
    // scene is started in spite of them, to see what the builder does with the same data.
    loadSceneText(GetParam().json, "refs.json", t.registry(), *def, errors);
    t.engine().startSceneDef(def, 1);
    World& w = t.engine().world();

    // One copy of every template a scene object names, so the references inside templates are wired.
    std::vector<Handle<GameObject>> templates;
    // Templates are only gathered here and spawned afterwards, so the world does not gain objects
    // while it is being walked. SceneIds yields none; TemplateIds yields Shot and Other, from
    // MakesShots and MakesOthers.
    forEachObject(w, w.roots(), [&](const GameObject& o) {
        for (const auto& h : o.behaviours())
            if (const Aim* aim = h.as<Aim>().get(); aim && aim->target.alive() && aim->target->isTemplate())
                templates.push_back(aim->target);
    });
    for (const auto& h : templates) ASSERT_TRUE(Objects::spawn(h, {}, {}).alive());

    int judged = 0;
    forEachObject(w, w.roots(), [&](const GameObject& o) {
        // The definition holds the reference as written, the live Aim holds what it became;
        // objects lacking either are not judged.
        const auto* odef = static_cast<const ObjectDef*>(World::definition(o));
        const Aim* aim = o.getComponent<Aim>().get();
        if (!aim || !odef) return;
        // Index 0 is the Aim because no fixture object has another behaviour. One placed before it
        // would have its fields judged instead.
        for (const FieldDef& f : odef->behaviours.at(0).fields) {
            // Plain values such as `expect` carry no reference.
            if (!f.ref) continue;
            bool none = f.name == "target" ? aim->target.isNone() : aim->body.isNone();
            // Only agreement is tested: refused and none, or accepted and wired. For `body` this
            // is the sole check, as with B's "@ground", which names an object without a body.
            EXPECT_EQ(refused(errors, f.ref->jsonPath), none)
                << w.path(o) << "." << f.name << " (" << f.ref->jsonPath << "): the check "
                << (none ? "accepts" : "refuses") << " what the builder " << (none ? "left none" : "wired");
            ++judged;
        }
        EXPECT_EQ(whereItLeads(w, aim->target), aim->expect) << w.path(o) << ".target";
    });
    // Guards against a walk that judges too little. SceneIds has five references. The scene
    // objects of TemplateIds have just four, so it passes only when references in the spawned
    // copies are judged too.
    EXPECT_GT(judged, 4);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SceneReferences, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<Fixture>& instance) {
                             return instance.param.name;
                         });

}  // namespace
}  // namespace barrage
