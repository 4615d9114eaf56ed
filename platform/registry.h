#pragma once
// The behaviour registry. Each class declares once, beside its fields, what scene data may set,
// which operations controls, routine names and delayed calls may reach, and its class-wide fields:
//
//   static void describe(ClassBuilder<Movement>& c) {
//       c.field("Speed", &Movement::Speed);
//       c.hidden("rb", &Movement::rb);            // a reference the scene cannot set
//       c.classWide("add", &Movement::add);       // reset to 0 at every run start
//       c.operation("Jump", &Movement::Jump);
//   }
//
// Members may belong to a base class of T, so a family of classes can share one implementation
// (c.field("Fire", &CannonBase::Fire) in the describe of each class of the family).
//
// A name is the scene data's way to a member, so each is given once: a second class of a name, a
// second field (class-wide ones included), operation or routine of a name in one class is refused
// with a RegistryError, before the game runs anything.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/handle.h"
#include "platform/routine.h"
#include "platform/value.h"

namespace barrage {

class Behaviour;
class GameObject;

struct FieldType {
    ValueKind kind = ValueKind::None;
    PoolKind pool = PoolKind::Count;          // for handles
    bool (*isA)(const Behaviour*) = nullptr;  // for handles to a behaviour class
    std::string typeName;                     // for messages
};

struct FieldInfo {
    std::string name;
    FieldType type;
    bool sceneSettable = true;
    std::function<void(Behaviour&, const Value&)> set;
    std::function<Value(const Behaviour&)> get;
    std::function<const void*(const Behaviour&)> address;
};

struct OperationInfo {
    std::string name;
    std::string className;
    ValueKind arg = ValueKind::None;
    bool classWide = false;
    std::function<void(Behaviour*, const Value&)> call;  // Behaviour* is null for class-wide ones
};

struct RoutineInfo {
    std::string name;
    std::function<Routine(Behaviour&)> make;
};

// A template a class spawns again and again, once every `periodField` seconds.
struct RepeatInfo {
    std::string templateField, periodField;
};

struct ClassWideInfo {
    std::string name;
    FieldType type;
    std::function<Value()> get;
    std::function<void()> reset;
    const void* address = nullptr;
};

// Which of the physics hooks a class overrides: the engine works out contact and trigger events
// only for objects that have someone to hear them.
enum PhysicsHooks : std::uint8_t {
    kHearsNoPhysics = 0,
    kHearsContacts = 1,  // onContactBegin or onContactEnd
    kHearsTriggers = 2,  // onTriggerEnter
};

// Which of the frame's hooks a class overrides: the frame calls only those (Behaviour's do nothing).
enum FrameHooks : std::uint8_t {
    kUpdates = 1,      // update
    kLateUpdates = 2,  // lateUpdate
};

struct ClassInfo {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> create;
    std::uint8_t physicsHooks = kHearsContacts | kHearsTriggers;
    std::uint8_t frameHooks = kUpdates | kLateUpdates;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<RoutineInfo> routines;
    std::vector<ClassWideInfo> classWide;
    std::vector<std::function<void()>> onSceneReplaced;
    std::vector<RepeatInfo> repeats;
    bool removesItsObject = false;

    const FieldInfo* field(std::string_view n) const;
    const OperationInfo* operation(std::string_view n) const;
    const RoutineInfo* routine(std::string_view n) const;
};

// A class declared against the rules above; the game cannot start with it.
class RegistryError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace detail {
// Throws RegistryError when `info` already has a member of that name among those `kind` shares
// names with ("field": fields and class-wide fields; "operation"; "routine").
void refuseTakenName(const ClassInfo& info, std::string_view kind, std::string_view name);

template <class M>
struct FieldTraits;
template <>
struct FieldTraits<float> {
    static constexpr ValueKind kind = ValueKind::Float;
};
template <>
struct FieldTraits<std::int32_t> {
    static constexpr ValueKind kind = ValueKind::Int;
};
template <>
struct FieldTraits<bool> {
    static constexpr ValueKind kind = ValueKind::Bool;
};
template <>
struct FieldTraits<std::string> {
    static constexpr ValueKind kind = ValueKind::String;
};
template <>
struct FieldTraits<Vec3> {
    static constexpr ValueKind kind = ValueKind::Vec3;
};
template <>
struct FieldTraits<Color> {
    static constexpr ValueKind kind = ValueKind::Color;
};
template <class U>
struct FieldTraits<Handle<U>> {
    static constexpr ValueKind kind = ValueKind::Handle;
};

const char* poolName(PoolKind kind);

template <class M>
FieldType fieldTypeOf() {
    FieldType t;
    t.kind = FieldTraits<M>::kind;
    if constexpr (FieldTraits<M>::kind == ValueKind::Handle) {
        using U = std::remove_cvref_t<decltype(*std::declval<M>())>;
        t.pool = PoolOf<U>::kind;
        if constexpr (PoolOf<U>::kind == PoolKind::Behaviour && !std::is_same_v<U, Behaviour>) {
            t.isA = [](const Behaviour* b) { return dynamic_cast<const U*>(b) != nullptr; };
            t.typeName = "behaviour";
        } else {
            t.typeName = poolName(PoolOf<U>::kind);
        }
    } else {
        constexpr const char* names[] = {"nothing", "a boolean", "an integer", "a number",
                                         "a text",  "a vector",  "a colour",   "a reference"};
        t.typeName = names[static_cast<int>(t.kind)];
    }
    return t;
}

template <class M>
Value toValue(const M& m) {
    if constexpr (FieldTraits<M>::kind == ValueKind::Handle) {
        return m.raw();
    } else {
        return m;
    }
}
template <class M>
M fromValue(const Value& v) {
    if constexpr (FieldTraits<M>::kind == ValueKind::Handle) {
        return detail::typedHandle<std::remove_cvref_t<decltype(*std::declval<M>())>>(std::get<RawHandle>(v));
    } else {
        return std::get<M>(v);
    }
}

template <class A>
struct ArgTraits {
    using Stored = std::remove_cvref_t<A>;
    static constexpr ValueKind kind = FieldTraits<Stored>::kind;
};
}  // namespace detail

template <class T>
class ClassBuilder {
    // Members of T itself or of one of its base classes (a family sharing one implementation).
    template <class B>
    static constexpr bool kMemberOfT = std::is_base_of_v<B, T>;

public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // A field the scene data may set.
    template <class M, class B>
    requires kMemberOfT<B> ClassBuilder& field(std::string name, M B::*member) {
        add<M, B>(std::move(name), member, true);
        return *this;
    }
    // A reference field the scene data cannot set; named in missing-reference errors.
    template <class M, class B>
    requires kMemberOfT<B> ClassBuilder& hidden(std::string name, M B::*member) {
        add<M, B>(std::move(name), member, false);
        return *this;
    }
    // A class-wide field, reset to its zero value (0, false, none) at every run start.
    template <class M>
    ClassBuilder& classWide(std::string name, M* variable) {
        detail::refuseTakenName(info_, "field", name);
        ClassWideInfo w;
        w.name = std::move(name);
        w.type = detail::fieldTypeOf<M>();
        w.get = [variable] { return detail::toValue(*variable); };
        w.reset = [variable] { *variable = M{}; };
        w.address = variable;
        info_.classWide.push_back(std::move(w));
        return *this;
    }
    template <class B>
    requires kMemberOfT<B> ClassBuilder& operation(std::string name, void (B::*op)()) {
        push(std::move(name), ValueKind::None, false,
             [op](Behaviour* b, const Value&) { (static_cast<T*>(b)->*op)(); });
        return *this;
    }
    template <class A, class B>
    requires kMemberOfT<B> ClassBuilder& operation(std::string name, void (B::*op)(A)) {
        using S = typename detail::ArgTraits<A>::Stored;
        push(std::move(name), detail::ArgTraits<A>::kind, false,
             [op](Behaviour* b, const Value& v) { (static_cast<T*>(b)->*op)(detail::fromValue<S>(v)); });
        return *this;
    }
    ClassBuilder& operation(std::string name, void (*op)()) {
        push(std::move(name), ValueKind::None, true, [op](Behaviour*, const Value&) { op(); });
        return *this;
    }
    template <class A>
    ClassBuilder& operation(std::string name, void (*op)(A)) {
        using S = typename detail::ArgTraits<A>::Stored;
        push(std::move(name), detail::ArgTraits<A>::kind, true,
             [op](Behaviour*, const Value& v) { op(detail::fromValue<S>(v)); });
        return *this;
    }
    template <class B>
    requires kMemberOfT<B> ClassBuilder& routine(std::string name, Routine (B::*make)()) {
        detail::refuseTakenName(info_, "routine", name);
        info_.routines.push_back(
            {std::move(name), [make](Behaviour& b) { return (static_cast<T&>(b).*make)(); }});
        return *this;
    }
    // Spawns the template in `templateField` every `periodField` seconds: `barrage check` warns
    // when nothing removes its copies, or when they come more often than frames do.
    ClassBuilder& repeats(std::string templateField, std::string periodField) {
        info_.repeats.push_back({std::move(templateField), std::move(periodField)});
        return *this;
    }
    // Removes its own object (on meeting some tag): copies that carry it do not pile up.
    ClassBuilder& removesItsObject() {
        info_.removesItsObject = true;
        return *this;
    }
    // Runs when the scene is replaced, after the old scene's objects are gone.
    ClassBuilder& onSceneReplaced(std::function<void()> fn) {
        info_.onSceneReplaced.push_back(std::move(fn));
        return *this;
    }

private:
    template <class M, class B>
    void add(std::string name, M B::*member, bool settable) {
        detail::refuseTakenName(info_, "field", name);
        FieldInfo f;
        f.name = std::move(name);
        f.type = detail::fieldTypeOf<M>();
        f.sceneSettable = settable;
        f.set = [member](Behaviour& b, const Value& v) {
            static_cast<T&>(b).*member = detail::fromValue<M>(v);
        };
        f.get = [member](const Behaviour& b) { return detail::toValue(static_cast<const T&>(b).*member); };
        f.address = [member](const Behaviour& b) -> const void* {
            return &(static_cast<const T&>(b).*member);
        };
        info_.fields.push_back(std::move(f));
    }
    void push(std::string name, ValueKind arg, bool classWide,
              std::function<void(Behaviour*, const Value&)> call) {
        detail::refuseTakenName(info_, "operation", name);
        info_.operations.push_back({std::move(name), info_.name, arg, classWide, std::move(call)});
    }
    ClassInfo& info_;
};

class Registry {
public:
    template <class T>
    void add(std::string name) {
        refuseTakenClass(name);
        auto info = std::make_unique<ClassInfo>();
        info->name = std::move(name);
        info->create = [] { return std::unique_ptr<Behaviour>(new T()); };
        info->physicsHooks = physicsHooksOf<T>();
        info->frameHooks = frameHooksOf<T>();
        ClassBuilder<T> builder(*info);
        T::describe(builder);
        classes_.push_back(std::move(info));
    }
    const ClassInfo* find(std::string_view name) const;
    const std::vector<std::unique_ptr<ClassInfo>>& classes() const { return classes_; }
    // A preference key the game keeps; dumps show every declared key, 0 while it is unset.
    void declarePref(std::string key);
    const std::vector<std::string>& prefKeys() const { return prefKeys_; }
    // Program-start state of every class-wide field.
    void resetClassWide() const;
    void sceneReplaced() const;

private:
    void refuseTakenClass(std::string_view name) const;
    // A hook named through T has T's (or a base's) class in its member type unless only Behaviour
    // declares it.
    template <class T>
    static constexpr std::uint8_t physicsHooksOf() {
        using Hook = void (Behaviour::*)(Handle<GameObject>);
        constexpr bool contacts = !std::is_same_v<decltype(&T::onContactBegin), Hook> ||
                                  !std::is_same_v<decltype(&T::onContactEnd), Hook>;
        constexpr bool triggers = !std::is_same_v<decltype(&T::onTriggerEnter), Hook>;
        return std::uint8_t((contacts ? kHearsContacts : 0) | (triggers ? kHearsTriggers : 0));
    }
    template <class T>
    static constexpr std::uint8_t frameHooksOf() {
        using Hook = void (Behaviour::*)();
        return std::uint8_t((std::is_same_v<decltype(&T::update), Hook> ? 0 : kUpdates) |
                            (std::is_same_v<decltype(&T::lateUpdate), Hook> ? 0 : kLateUpdates));
    }
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::vector<std::string> prefKeys_;
};

}  // namespace barrage
