#pragma once
// How the scene loader words its faults: one line each, `FILE: JSON_POINTER: message`.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_loader.h"

namespace barrage::scene_internal {

// `path` may be empty (a fault of the whole file); it is then left out of the line.
void addError(LoadErrors& errors, std::string_view file, std::string_view path, std::string_view message);

// One JSON pointer token: '~' and '/' escaped.
std::string pointerToken(std::string_view key);

// At most `maxBytes`, cut at a character boundary, "..." appended when cut.
std::string clipText(std::string_view text, std::size_t maxBytes);

// Bytes that are not UTF-8 become '?', so a message never carries broken text.
std::string makeValidUtf8(std::string_view text);

// The candidate `name` is most likely a typo of, or empty when none is close.
std::string_view closestName(std::string_view name, const std::vector<std::string_view>& candidates);
// ` (did you mean "x"?)` when a candidate is a likely typo of `name`, else empty.
std::string suggestion(std::string_view name, const std::vector<std::string_view>& candidates);

// Shortest text that reads back as the same float.
std::string formatNumber(double value);

}  // namespace barrage::scene_internal
