/*
 * Finds registered classes and their members by name, refuses names already taken, and runs the
 * callbacks that classes keep for resets and scene changes. Lookups are linear scans that give
 * null when nothing matches, and the duplicate checks are built on them, throwing RegistryError on
 * a match.
 */
#include "platform/registry.h"

#include "engine/scene/component_kinds.h"

namespace barrage {

namespace {
// The result points into the list itself, so it lasts only as long as the list's storage stays
// put. The return type merely names front() without calling it, so an empty list is fine and gives
// null.
template <class List>
auto findByName(const List& list, std::string_view name) -> decltype(&list.front()) {
    for (const auto& item : list)
        if (item.name == name) return &item;
    return nullptr;
}
}  // namespace

const FieldInfo* ClassInfo::field(std::string_view n) const { return findByName(fields, n); }
const OperationInfo* ClassInfo::operation(std::string_view n) const { return findByName(operations, n); }
const RoutineInfo* ClassInfo::routine(std::string_view n) const { return findByName(routines, n); }

void Registry::refuseTakenClass(std::string_view name) const {
    if (find(name)) throw RegistryError("the class \"" + std::string(name) + "\" is registered twice");
}

const ClassInfo* Registry::find(std::string_view name) const {
    for (const auto& c : classes_)
        if (c->name == name) return c.get();
    return nullptr;
}

// Declaring a key again changes nothing, unlike a class, which may be registered only once.
void Registry::declarePref(std::string key) {
    for (const std::string& k : prefKeys_)
        if (k == key) return;
    prefKeys_.push_back(std::move(key));
}

void Registry::resetClassWide() const {
    for (const auto& c : classes_)
        for (const auto& w : c->classWide) w.reset();
}

void Registry::sceneReplaced() const {
    for (const auto& c : classes_)
        for (const auto& fn : c->onSceneReplaced) fn();
}

namespace detail {
void refuseTakenName(const ClassInfo& info, std::string_view kind, std::string_view name) {
    // Fields and class-wide fields share one set of names, while a field and an operation may have
    // the same one.
    const bool taken = kind == "field"       ? info.field(name) || findByName(info.classWide, name)
                       : kind == "operation" ? info.operation(name) != nullptr
                                             : info.routine(name) != nullptr;
    if (taken)
        throw RegistryError("the class \"" + info.name + "\" declares the " + std::string(kind) + " \"" +
                            std::string(name) + "\" twice");
}

const char* poolName(PoolKind kind) {
    switch (kind) {
        case PoolKind::Object: return "an object";
        case PoolKind::Behaviour: return "a behaviour";
        case PoolKind::AudioClip: return "an audio clip";
// Turns each entry of the component list into a case, so a kind added there gets its name here.
#define BARRAGE_NAME(Kind, Type, Name, ...) \
    case PoolKind::Kind: return Name;
            BARRAGE_COMPONENT_KINDS(BARRAGE_NAME)
#undef BARRAGE_NAME
        case PoolKind::Count: break;
    }
    return "a thing";
}
}  // namespace detail

}  // namespace barrage
