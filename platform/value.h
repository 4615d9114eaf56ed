#pragma once
// A value that scene data gives a field or a control's argument.
#include <cstdint>
#include <string>
#include <variant>

#include "platform/handle.h"
#include "platform/math.h"

namespace barrage {

using Value = std::variant<std::monostate, bool, std::int32_t, float, std::string, Vec3, Color, RawHandle>;

enum class ValueKind : std::uint8_t { None, Bool, Int, Float, String, Vec3, Color, Handle };

}  // namespace barrage
