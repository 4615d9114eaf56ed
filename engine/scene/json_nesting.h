#pragma once
// Scene text is checked for runaway nesting before any parser sees it, so a broken file can never
// make anything recurse deeply.
#include <cstddef>
#include <optional>
#include <string_view>

namespace barrage::scene_internal {

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;  // in bytes, from 1
};

// Where the first array or object deeper than `maxDepth` opens; nothing when there is none.
// Brackets inside strings do not count.
std::optional<TextPosition> findExcessNesting(std::string_view text, int maxDepth);

}  // namespace barrage::scene_internal
