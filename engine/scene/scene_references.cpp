/*
 * Judges a scene's references once all of it has been read: repeated ids, names that resolve to
 * nothing, and targets lacking the component or behaviour that a field or binding needs. A checker
 * walks the scene's objects and then its templates, going down through the children. Names are
 * looked up by find(), and a target found for a field or binding is then tested for what it holds.
 * Faults collect in the caller's LoadErrors, and whatever ReadDoubts marks as half read is passed
 * over.
 */
#include "engine/scene/scene_references.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/component_kinds.h"
#include "engine/scene/scene_ids.h"
#include "engine/scene/scene_messages.h"
#include "platform/behaviour.h"

namespace barrage::scene_internal {
namespace {

class ReferenceChecker {
public:
    ReferenceChecker(const SceneDef& scene, const Registry& registry, const ReadDoubts& doubts,
                     LoadErrors& errors)
        : scene_(scene),
          registry_(registry),
          doubts_(doubts),
          errors_(errors),
          ids_(scene, [this](const ObjectDef& repeated, const ObjectDef& first) {
              error(repeated.jsonPath + "/id",
                    "id \"" + repeated.id + "\" is already used at " + first.jsonPath);
          }) {}

    void run() {
        for (const ObjectDef& o : scene_.objects) checkObject(o, nullptr);
        // A template's root is passed along as the scope too, so references anywhere below it
        // resolve with that template in view.
        for (const auto& [name, root] : scene_.templates) checkObject(root, &root);
    }

private:
    void error(const std::string& path, const std::string& message) {
        addError(errors_, scene_.file, path, message);
    }

    // `templateRoot` is the root of the template being checked, null for scene objects.
    void checkObject(const ObjectDef& o, const ObjectDef* templateRoot) {
        for (const BehaviourDef& b : o.behaviours) {
            const ClassInfo* cls = registry_.find(b.type);
            if (!cls) continue;  // already reported
            for (const FieldDef& f : b.fields) {
                const FieldInfo* field = cls->field(f.name);
                // A field the class does not know has no type to hold the target against, so its
                // reference is not even looked up.
                if (!f.ref || !field) continue;
                if (const ObjectDef* target = find(*f.ref, templateRoot))
                    checkProvides(*target, *f.ref, field->type);
            }
        }
        if (o.ui) {
            for (const auto* binding : {&o.ui->onClick, &o.ui->onPress, &o.ui->onRelease})
                if (*binding && (*binding)->target) checkBindingTarget(**binding, templateRoot);
            // These need only exist: find() is called for the error it adds, and the target is
            // dropped.
            for (const auto* shown : {&o.ui->opens, &o.ui->closes, &o.ui->below})
                if (*shown) find(**shown, templateRoot);
        }
        for (const ObjectDef& c : o.children) checkObject(c, templateRoot);
    }

    // Null means the caller has nothing more to check or report: the miss is either reported here
    // or deliberately kept quiet.
    const ObjectDef* find(const RefDef& ref, const ObjectDef* templateRoot) {
        if (const ObjectDef* target = ids_.resolve(ref, templateRoot)) return target;
        std::string hint = suggestion(ref.name, ids_.names(ref.kind, templateRoot));
        if (ref.kind == RefDef::Kind::Template)
            error(ref.jsonPath, "no template named \"" + ref.name + "\"" + hint);
        else if (!doubts_.objectsMissing)
            error(ref.jsonPath, "no object with id \"" + ref.name + "\" in this " +
                                    (templateRoot ? "template or the scene" : "scene") + hint);
        return nullptr;
    }

    static std::string refText(const RefDef& ref) {
        return (ref.kind == RefDef::Kind::Object ? "@" : "$") + ref.name;
    }

    void checkProvides(const ObjectDef& o, const RefDef& ref, const FieldType& type) {
        if (doubts_.objects.count(o.jsonPath)) return;
        bool ok = true;
        // The pool's name serves for plain components; a behaviour field with a class test
        // replaces it by class names.
        std::string need = detail::poolName(type.pool);
        switch (type.pool) {
            case PoolKind::Object: break;
            case PoolKind::Behaviour:
                ok = hasBehaviour(o, type.isA);
                if (type.isA) need = behaviourClassesText(type.isA);
                break;
            default: ok = definesComponent(o, type.pool); break;  // clips: the reader refuses these
        }
        if (!ok) error(ref.jsonPath, "expected " + refText(ref) + " to have " + need);
    }

    void checkBindingTarget(const BindingDef& b, const ObjectDef* templateRoot) {
        const ObjectDef* o = find(*b.target, templateRoot);
        if (!o || doubts_.objects.count(o->jsonPath)) return;
        // One behaviour of an unregistered class ends the check quietly, as it may be the wanted
        // class misspelt.
        for (const BehaviourDef& behaviour : o->behaviours)
            if (behaviour.type == b.className || !registry_.find(behaviour.type)) return;
        error(b.target->jsonPath,
              "expected " + refText(*b.target) + " to have a " + b.className + " behaviour");
    }

    bool hasBehaviour(const ObjectDef& o, bool (*isA)(const Behaviour*)) {
        // Without a class test, any behaviour at all will do.
        if (!isA) return !o.behaviours.empty();
        for (const BehaviourDef& b : o.behaviours) {
            const ClassInfo* cls = registry_.find(b.type);
            if (!cls || is(*cls, isA)) return true;  // an unknown class was reported already
        }
        return false;
    }

    // The test needs a live object, so one sample per class is created on first use and kept. A
    // class that has no create function, or whose create throws, keeps a null sample: it matches
    // nothing and is not tried again.
    bool is(const ClassInfo& cls, bool (*isA)(const Behaviour*)) {
        auto [it, fresh] = samples_.try_emplace(&cls);
        if (fresh && cls.create) {
            try {
                it->second = cls.create();
            } catch (...) {
                it->second = nullptr;
            }
        }
        return it->second && isA(it->second.get());
    }

    // "a Cannon behaviour", naming the registered classes a reference of this kind accepts.
    std::string behaviourClassesText(bool (*isA)(const Behaviour*)) {
        std::vector<std::string> names;
        for (const auto& c : registry_.classes())
            if (is(*c, isA)) names.push_back(c->name);
        if (names.empty()) return "a behaviour of the field's class";
        constexpr std::size_t kNamed = 3;
        std::string text = "a ";
        for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) {
            // Two names give "a A or B behaviour"; five give "a A, B or C or similar behaviour",
            // with "or" before the third because it is the last one shown.
            if (i > 0) text += i + 1 == names.size() || i + 1 == kNamed ? " or " : ", ";
            text += names[i];
        }
        if (names.size() > kNamed) text += " or similar";
        return text + " behaviour";
    }

    const SceneDef& scene_;
    const Registry& registry_;
    const ReadDoubts& doubts_;
    LoadErrors& errors_;
    // Keep this declared after scene_ and errors_: its constructor receives a callback that uses
    // both, and members are initialised in declaration order.
    SceneIds ids_;
    std::unordered_map<const ClassInfo*, std::unique_ptr<Behaviour>> samples_;  // for isA
};

}  // namespace

void checkSceneReferences(const SceneDef& scene, const Registry& registry, const ReadDoubts& doubts,
                          LoadErrors& errors) {
    ReferenceChecker(scene, registry, doubts, errors).run();
}

}  // namespace barrage::scene_internal
