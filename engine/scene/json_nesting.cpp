/*
 * Scans the bytes once with a depth counter instead of recursion, leaving syntax errors for the
 * parser.
 */
#include "engine/scene/json_nesting.h"

namespace barrage::scene_internal {

std::optional<TextPosition> findExcessNesting(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    // Column 0 because each byte advances it before use: a bracket opening the text is at column
    // 1.
    TextPosition at{1, 0};
    for (char c : text) {
        if (c == '\n') {
            ++at.line;
            at.column = 0;
        } else {
            ++at.column;
        }
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return at;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closers never take depth below zero, which would let later openers nest past
            // maxDepth.
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace barrage::scene_internal
