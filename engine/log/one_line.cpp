/*
 * Turns text into one line, escaping control bytes and marking where it was cut for length.
 */
#include "engine/log/one_line.h"

#include <algorithm>
#include <cstdio>

namespace barrage {

std::string oneLine(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed a UTF-8 byte would be negative and pass for a
        // control code.
        const auto c = static_cast<unsigned char>(text[i]);
        std::string piece;
        if (c == '\n') {
            piece = "\\n";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            piece = hex;
        } else {
            piece = std::string(1, static_cast<char>(c));
        }
        // Cut at a character boundary: never inside a UTF-8 sequence.
        const bool continuation = (c & 0xC0) == 0x80;
        // Escapes count at their written size: with maxBytes 3, "ab" and a newline need 4, giving
        // "ab [...]". Continuation bytes and the mark may go past the limit.
        if (out.size() + piece.size() > maxBytes && !continuation) {
            out += " [...]";
            return out;
        }
        out += piece;
    }
    return out;
}

}  // namespace barrage
