#pragma once
// Typed reads of JSON values, each fault reported once with its path. Only the scene reader
// includes this: nlohmann is slow to compile.
#include <array>
#include <cmath>
#include <cstdint>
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
        auto it = object.find(key);
        if (it != object.end()) return &*it;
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
        if (!viaTypo) {
            read(*value, path + "/" + key);
            return;
        }
        LoadErrors muted;
        LoadErrors* told = std::exchange(errors_, &muted);
        read(*value, path + "/" + key);
        errors_ = told;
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

    // A finite number that fits a float, accepted by `check` when given; `what` words the need.
    bool readFloat(const Json& j, const std::string& path, float& out, std::string_view what = "a number",
                   NumberCheck check = nullptr) {
        if (!j.is_number()) {
            expected(path, what, j);
            return false;
        }
        double v = j.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
            expected(path, "a finite number", j);
            return false;
        }
        // Beyond this, Bullet's products of masses, sizes and positions overflow to inf and NaN.
        if (std::fabs(v) > kMaxSceneNumber) {
            expected(path, kMaxSceneNumberText, j);
            return false;
        }
        if (check && !check(v)) {
            expected(path, what, j);
            return false;
        }
        out = static_cast<float>(v);
        return true;
    }

    bool readInt(const Json& j, const std::string& path, std::int32_t& out,
                 std::int64_t lo = std::numeric_limits<std::int32_t>::min(),
                 std::int64_t hi = std::numeric_limits<std::int32_t>::max()) {
        std::string what = "an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
        std::int64_t v = 0;
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(hi)) {
                expected(path, what, j);
                return false;
            }
            v = static_cast<std::int64_t>(u);
        } else if (j.is_number_integer()) {
            v = j.get<std::int64_t>();
        } else if (j.is_number_float() && std::isfinite(j.get<double>()) &&
                   std::trunc(j.get<double>()) == j.get<double>()) {
            double d = j.get<double>();
            if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
                expected(path, what, j);
                return false;
            }
            v = static_cast<std::int64_t>(d);
        } else {
            expected(path, "an integer", j);
            return false;
        }
        if (v < lo || v > hi) {
            expected(path, what, j);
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
        for (std::size_t i = 0; i < count; ++i)
            ok = readFloat(j[i], path + "/" + std::to_string(i), out[i], what, check) && ok;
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
            ok = readFloat(j[i], path + "/" + std::to_string(i), v[i], "a number from 0 to 1",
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
        for (std::size_t i = 0; i < 3; ++i) ok = readBool(j[i], path + "/" + std::to_string(i), v[i]) && ok;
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
};

}  // namespace barrage::scene_internal
