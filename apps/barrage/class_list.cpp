#include "apps/barrage/class_list.h"

#include <fmt/format.h>

#include <iostream>
#include <memory>
#include <vector>

#include "apps/barrage/session.h"
#include "game/register_classes.h"
#include "platform/behaviour.h"

namespace barrage {

namespace {

// One fresh instance a class: its defaults, and which classes a behaviour reference accepts.
struct Described {
    const ClassInfo* info;
    std::unique_ptr<Behaviour> instance;
};

std::vector<Described> describeAll(const Registry& registry) {
    std::vector<Described> all;
    for (const auto& c : registry.classes()) all.push_back({c.get(), c->create()});
    return all;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
    }
    return out + '"';
}

// As scene data writes it.
std::string valueText(const Value& v) {
    struct Text {
        std::string operator()(std::monostate) const { return "nothing"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int32_t i) const { return std::to_string(i); }
        std::string operator()(float f) const { return fmt::format("{}", f); }
        std::string operator()(const std::string& s) const { return quoted(s); }
        std::string operator()(Vec3 p) const { return fmt::format("[{}, {}, {}]", p.x, p.y, p.z); }
        std::string operator()(Color c) const { return fmt::format("[{}, {}, {}, {}]", c.r, c.g, c.b, c.a); }
        std::string operator()(RawHandle h) const { return h.isNull() ? "null" : "a reference"; }
    };
    return std::visit(Text{}, v);
}

// "a number", "a text label"; a reference to a behaviour class names the classes it accepts.
std::string typeText(const FieldType& t, const std::vector<Described>& all) {
    if (!t.isA) return t.typeName;
    std::string names;
    for (const Described& d : all)
        if (t.isA(d.instance.get())) names += (names.empty() ? "" : ", ") + d.info->name;
    return names.empty() ? "a behaviour" : "a behaviour (" + names + ")";
}

// The table's short form: "number", "text label", "Movement".
std::string shortTypeText(const FieldType& t, const std::vector<Described>& all) {
    std::string text = typeText(t, all);
    if (text.rfind("a behaviour (", 0) == 0) return text.substr(13, text.size() - 14);
    if (text.rfind("a ", 0) == 0) return text.substr(2);
    if (text.rfind("an ", 0) == 0) return text.substr(3);
    return text;
}

const char* argText(ValueKind kind) {
    switch (kind) {
        case ValueKind::None: return "";
        case ValueKind::Bool: return "a boolean";
        case ValueKind::Int: return "an integer";
        case ValueKind::Float: return "a number";
        case ValueKind::String: return "a text";
        case ValueKind::Vec3: return "a vector";
        case ValueKind::Color: return "a colour";
        case ValueKind::Handle: return "a reference";
    }
    return "";
}

}  // namespace

std::string classList(const Registry& registry) {
    const std::vector<Described> all = describeAll(registry);
    std::string out;
    for (const Described& d : all) {
        out += d.info->name + '\n';
        for (const FieldInfo& f : d.info->fields)
            out += fmt::format("  field {}: {} = {}{}\n", f.name, typeText(f.type, all),
                               valueText(f.get(*d.instance)),
                               f.sceneSettable ? "" : " (hidden: scene data cannot set it)");
        for (const ClassWideInfo& w : d.info->classWide)
            out += fmt::format("  class-wide field {}: {} = {} at every run start\n", w.name,
                               typeText(w.type, all), valueText(w.get()));
        for (const OperationInfo& o : d.info->operations)
            out += fmt::format("  {}operation {}{}\n", o.classWide ? "class-wide " : "", o.name,
                               o.arg == ValueKind::None ? "" : fmt::format(" (takes {})", argText(o.arg)));
        for (const RoutineInfo& r : d.info->routines) out += "  routine " + r.name + '\n';
    }
    return out;
}

std::string classTable(const Registry& registry) {
    const std::vector<Described> all = describeAll(registry);
    std::string out =
        "| class | fields scene data sets: type = default | operations for controls |\n|---|---|---|\n";
    for (const Described& d : all) {
        // References in a row of one type name the type once: "`Health`, `HPP` text label".
        std::string fields, operations, pendingType;
        auto endRun = [&] {
            if (!pendingType.empty()) fields += " " + pendingType;
            pendingType.clear();
        };
        for (const FieldInfo& f : d.info->fields) {
            if (!f.sceneSettable) continue;
            const std::string type = shortTypeText(f.type, all);
            if (f.type.kind != ValueKind::Handle || type != pendingType) endRun();
            fields += (fields.empty() ? "`" : ", `") + f.name + "`";
            if (f.type.kind == ValueKind::Handle)
                pendingType = type;
            else
                fields += " " + type + " = " + valueText(f.get(*d.instance));
        }
        endRun();
        for (const OperationInfo& o : d.info->operations) {
            std::string text = "`" + o.name + "`";
            std::string notes = argText(o.arg);
            if (!notes.empty()) notes = notes.substr(notes.find(' ') + 1);
            if (o.classWide) notes += notes.empty() ? "class-wide" : ", class-wide";
            if (!notes.empty()) text += " (" + notes + ")";
            operations += (operations.empty() ? "" : ", ") + text;
        }
        out += fmt::format("| `{}` | {} | {} |\n", d.info->name, fields, operations);
    }
    return out;
}

int runClasses(const Options& o) {
    Registry registry;
    game::registerGameClasses(registry);
    std::cout << (o.classesMarkdown ? classTable(registry) : classList(registry));
    std::cout.flush();
    if (!std::cout) {
        printError("the class list could not be written");
        return 4;
    }
    return 0;
}

}  // namespace barrage
