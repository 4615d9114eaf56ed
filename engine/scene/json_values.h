#pragma once
// Typed reads of JSON values, each fault reported once with its path. Only the scene reader
// includes this: nlohmann is slow to compile.
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/json_document.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_messages.h"
#include "engine/scene/scene_text.h"
#include "platform/components.h"
#include "platform/math.h"

namespace barrage::scene_internal {

// What a value was, for "expected X, got Y".
inline std::string describe(const Json& j) {
    constexpr std::size_t kShown = 40;
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case Json::value_t::string: return Json(clipText(j.get_ref<const std::string&>(), kShown)).dump();
        case Json::value_t::array:
        case Json::value_t::object: {
            if (j.empty()) return j.is_array() ? "[]" : "{}";
            if (j.size() <= 4) {
                std::string text = j.dump();
                if (text.size() <= kShown) return text;
            }
            return j.is_array() ? "an array of " + std::to_string(j.size()) + " items" : "an object";
        }
        default: return j.dump();
    }
}

using NumberCheck = bool (*)(double);

class JsonReader {
public:
    JsonReader(std::string_view file, LoadErrors& errors) : file_(file), errors_(&errors) {}

    void error(const std::string& path, std::string_view message) {
        addError(*errors_, file_, path, message);
    }
    void expected(const std::string& path, std::string_view what, const Json& got) {
        error(path, "expected " + std::string(what) + ", got " + describe(got));
    }

    // Reports every key of `object` that is not in `allowed`. A key that is a likely typo of an
    // allowed key the object lacks is then read as that key, so the typo is one fault instead of
    // one more for everything that counted on the key. Returns the values of unknown keys that
    // could not be placed so.
    std::vector<const Json*> checkKeys(const Json& object, const std::string& path,
                                       std::initializer_list<std::string_view> allowed) {
        std::vector<std::string_view> names(allowed);
        std::vector<const Json*> unplaced;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const std::string& key = it.key();
            bool known = false;
            for (std::string_view a : allowed) known = known || a == key;
            if (known) continue;
            std::string_view meant = closestName(key, names);
            error(path + "/" + pointerToken(key),
                  "unknown key \"" + clipText(key, 40) + "\"" + suggestion(key, names));
            if (!meant.empty() && !object.contains(meant) &&
                aliases_.emplace(Alias{&object, std::string(meant)}, &*it).second)
                continue;
            unplaced.push_back(&*it);
        }
        return unplaced;
    }

    // The member `key` of `object` (or what a typo of it holds), else null. `viaTypo` tells which.
    const Json* lookup(const Json& object, std::string_view key, bool* viaTypo = nullptr) {
        if (viaTypo) *viaTypo = false;
        if (object.is_object() && mayHave(object, key)) {
            const auto& members = object.get_ref<const Json::object_t&>();
            if (auto it = members.find(key); it != members.end()) return &it->second;
        }
        if (aliases_.empty()) return nullptr;
        auto alias = aliases_.find(Alias{&object, std::string(key)});
        if (alias == aliases_.end()) return nullptr;
        if (viaTypo) *viaTypo = true;
        return alias->second;
    }

    // Calls `read(value, path)` when `object` has `key`. What a mistyped key holds is read
    // quietly: its fault is already told.
    template <class Read>
    void member(const Json& object, const char* key, const std::string& path, Read read) {
        bool viaTypo = false;
        const Json* value = lookup(object, key, &viaTypo);
        if (!value) return;
        // Paths are needed only for faults; one buffer for each depth of members spares a new
        // string for every member read.
        if (paths_.size() <= depth_) paths_.emplace_back();
        std::string& p = paths_[depth_];
        p.assign(path).append(1, '/').append(key);
        ++depth_;
        if (!viaTypo) {
            read(*value, p);
        } else {
            LoadErrors muted;
            LoadErrors* told = std::exchange(errors_, &muted);
            read(*value, p);
            errors_ = told;
        }
        --depth_;
    }

    bool isObject(const Json& j, const std::string& path) {
        if (j.is_object()) return true;
        expected(path, "an object", j);
        return false;
    }

    bool readString(const Json& j, const std::string& path, std::string& out) {
        if (!j.is_string()) {
            expected(path, "a text", j);
            return false;
        }
        out = j.get<std::string>();
        return true;
    }

    bool readBool(const Json& j, const std::string& path, bool& out) {
        if (!j.is_boolean()) {
            expected(path, "true or false", j);
            return false;
        }
        out = j.get<bool>();
        return true;
    }

    enum class FloatFault { None, NotANumber, NotFinite, TooLarge, Refused };

    // What keeps `j` from being a float `check` accepts; `out` is set only when nothing does.
    static FloatFault floatFault(const Json& j, float& out, NumberCheck check) {
        if (!j.is_number()) return FloatFault::NotANumber;
        double v = j.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
            return FloatFault::NotFinite;
        // Beyond this, Bullet's products of masses, sizes and positions overflow to inf and NaN.
        if (std::fabs(v) > kMaxSceneNumber) return FloatFault::TooLarge;
        if (check && !check(v)) return FloatFault::Refused;
        out = static_cast<float>(v);
        return FloatFault::None;
    }

    // A finite number that fits a float, accepted by `check` when given; `what` words the need.
    bool readFloat(const Json& j, const std::string& path, float& out, std::string_view what = "a number",
                   NumberCheck check = nullptr) {
        switch (floatFault(j, out, check)) {
            case FloatFault::None: return true;
            case FloatFault::NotANumber:
            case FloatFault::Refused: expected(path, what, j); return false;
            case FloatFault::NotFinite: expected(path, "a finite number", j); return false;
            case FloatFault::TooLarge: expected(path, kMaxSceneNumberText, j); return false;
        }
        return false;
    }

    // The same for item `index` of the array at `path`, whose path is made only for a fault.
    bool readFloatAt(const Json& j, const std::string& path, std::size_t index, float& out,
                     std::string_view what, NumberCheck check) {
        if (floatFault(j, out, check) == FloatFault::None) return true;
        return readFloat(j, path + "/" + std::to_string(index), out, what, check);
    }

    bool readInt(const Json& j, const std::string& path, std::int32_t& out,
                 std::int64_t lo = std::numeric_limits<std::int32_t>::min(),
                 std::int64_t hi = std::numeric_limits<std::int32_t>::max()) {
        const auto what = [&] {
            return "an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
        };
        std::int64_t v = 0;
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(hi)) {
                expected(path, what(), j);
                return false;
            }
            v = static_cast<std::int64_t>(u);
        } else if (j.is_number_integer()) {
            v = j.get<std::int64_t>();
        } else if (j.is_number_float() && std::isfinite(j.get<double>()) &&
                   std::trunc(j.get<double>()) == j.get<double>()) {
            double d = j.get<double>();
            if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
                expected(path, what(), j);
                return false;
            }
            v = static_cast<std::int64_t>(d);
        } else {
            expected(path, "an integer", j);
            return false;
        }
        if (v < lo || v > hi) {
            expected(path, what(), j);
            return false;
        }
        out = static_cast<std::int32_t>(v);
        return true;
    }

    // A fixed-size array of numbers; `shape` words it, e.g. "[x, y, z]".
    bool readNumbers(const Json& j, const std::string& path, float* out, std::size_t count,
                     std::string_view shape, std::string_view what = "a number",
                     NumberCheck check = nullptr) {
        if (!j.is_array() || j.size() != count) {
            expected(path, std::string(shape), j);
            return false;
        }
        bool ok = true;
        for (std::size_t i = 0; i < count; ++i) ok = readFloatAt(j[i], path, i, out[i], what, check) && ok;
        return ok;
    }

    bool readVec3(const Json& j, const std::string& path, Vec3& out, std::string_view what = "a number",
                  NumberCheck check = nullptr) {
        float v[3];
        if (!readNumbers(j, path, v, 3, "[x, y, z]", what, check)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }

    bool readPair(const Json& j, const std::string& path, float& a, float& b, std::string_view shape,
                  std::string_view what = "a number", NumberCheck check = nullptr) {
        float v[2];
        if (!readNumbers(j, path, v, 2, shape, what, check)) return false;
        a = v[0];
        b = v[1];
        return true;
    }

    bool readColor(const Json& j, const std::string& path, Color& out) {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
            expected(path, "[r, g, b] or [r, g, b, a]", j);
            return false;
        }
        float v[4] = {0, 0, 0, 1};
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i)
            ok = readFloatAt(j[i], path, i, v[i], "a number from 0 to 1",
                             [](double x) { return x >= 0 && x <= 1; }) &&
                 ok;
        if (ok) out = {v[0], v[1], v[2], v[3]};
        return ok;
    }

    bool readBool3(const Json& j, const std::string& path, std::array<bool, 3>& out) {
        if (!j.is_array() || j.size() != 3) {
            expected(path, "[x, y, z] of true or false", j);
            return false;
        }
        std::array<bool, 3> v{};
        bool ok = true;
        for (std::size_t i = 0; i < 3; ++i)
            ok = (j[i].is_boolean() ? (v[i] = j[i].get<bool>(), true)
                                    : readBool(j[i], path + "/" + std::to_string(i), v[i])) &&
                 ok;
        if (ok) out = v;
        return ok;
    }

    bool readShape(const Json& j, const std::string& path, ShapeKind& out) {
        static constexpr std::pair<std::string_view, ShapeKind> kShapes[] = {
            {"box", ShapeKind::Box},
            {"sphere", ShapeKind::Sphere},
            {"capsule", ShapeKind::Capsule},
            {"cylinder", ShapeKind::Cylinder},
            {"plane", ShapeKind::Plane}};
        if (j.is_string())
            for (const auto& [name, kind] : kShapes)
                if (j.get_ref<const std::string&>() == name) {
                    out = kind;
                    return true;
                }
        expected(path, "box, sphere, capsule, cylinder or plane", j);
        return false;
    }

    // The format version every file starts with; nothing else is read when it is wrong.
    // Call once before and once after checkKeys: a file of another format is judged by nothing
    // else, and a mistyped "format" is only the unknown key.
    bool readFormat(const Json& root, const std::string& what, bool afterKeys) {
        bool viaTypo = false;
        const Json* format = lookup(root, "format", &viaTypo);
        if (!afterKeys && !format) return true;
        if (!format) {
            error({}, "missing \"format\": expected 1 at the top of " + what);
            return false;
        }
        if (!format->is_number_integer() || format->get<std::int64_t>() != 1) {
            if (!viaTypo) expected("/format", "format 1", *format);
            return false;
        }
        return true;
    }

private:
    static std::uint64_t keyBit(std::string_view key) {
        const std::size_t h = key.empty() ? 0
                                          : key.size() * 31 + static_cast<unsigned char>(key.front()) * 7 +
                                                static_cast<unsigned char>(key.back());
        return std::uint64_t{1} << (h & 63);
    }

    // Most members asked for are absent: a bit for each of the object's keys, kept for the last
    // few objects (the document does not change while it is read), rules most of them out
    // before a search of the map.
    bool mayHave(const Json& object, std::string_view key) {
        for (const KeyBits& k : keyBits_)
            if (k.object == &object) return (k.bits & keyBit(key)) != 0;
        KeyBits& slot = keyBits_[nextKeyBits_++ % keyBits_.size()];
        slot = {&object, 0};
        for (const auto& [name, value] : object.get_ref<const Json::object_t&>()) slot.bits |= keyBit(name);
        return (slot.bits & keyBit(key)) != 0;
    }

    struct KeyBits {
        const Json* object = nullptr;
        std::uint64_t bits = 0;
    };
    std::array<KeyBits, 4> keyBits_{};
    std::size_t nextKeyBits_ = 0;

    struct Alias {
        const Json* object;
        std::string key;
        friend bool operator<(const Alias& a, const Alias& b) {
            return a.object != b.object ? std::less<const Json*>()(a.object, b.object) : a.key < b.key;
        }
    };

    std::string_view file_;
    LoadErrors* errors_;
    std::map<Alias, const Json*> aliases_;  // (object, meant key) -> the mistyped member
    std::deque<std::string> paths_;         // member()'s, by depth: a deque keeps them in place
    std::size_t depth_ = 0;
};

}  // namespace barrage::scene_internal
