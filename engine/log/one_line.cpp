/*
 * Rewrites arbitrary bytes as a single line with a length limit. oneLine walks the text one
 * sequence at a time: utf8SequenceLength checks and measures it, and only a nonzero length goes on
 * to utf8CodePoint, which decodes without checking.
 */
#include "engine/log/one_line.h"

#include <algorithm>
#include <cstdio>

namespace barrage {

std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return 1;
    // Lead byte: how many continuation bytes follow, its payload bits, the least code point that
    // needs this length (anything lower is an overlong form).
    std::size_t extra = 0;
    char32_t cp = 0, min = 0;
    if ((b & 0xE0) == 0xC0) {
        extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // The last byte needed is at i + extra, so a sequence cut short is refused before the loop
    // reads past the end.
    if (i + extra >= s.size()) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // C0 AF decodes to 0x2F, below the 0x80 minimum for two bytes, so it is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return extra + 1;
}

char32_t utf8CodePoint(std::string_view s, std::size_t at, std::size_t length) {
    // Indexed by length - 1, so length must be 1 to 4. For C2 9B, 0x02 shifted by 6 and or-ed with
    // 0x1B gives 0x9B.
    static constexpr unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
    char32_t cp = static_cast<unsigned char>(s[at]) & kLeadBits[length - 1];
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[at + k]) & 0x3F);
    return cp;
}

std::string oneLine(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 8);
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = utf8SequenceLength(text, i);
        std::string piece;
        char hex[12];
        if (c == '\n') {
            piece = "\\n";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (length == 0 || c < 0x20 || c == 0x7f) {
            // A stray byte such as 0x9B is a control sequence's start on some terminals.
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            piece = hex;
        } else if (const char32_t cp = utf8CodePoint(text, i, length); cp >= 0x80 && cp <= 0x9F) {
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(cp));
            piece = hex;
        } else {
            piece = std::string(text.substr(i, length));
        }
        // Tested on the whole escaped piece, so no escape or sequence is split. The marker comes
        // on top: the result can reach maxBytes + 6.
        if (out.size() + piece.size() > maxBytes) {
            out += " [...]";
            return out;
        }
        out += piece;
        // A bad byte is passed alone, so the next one may still start a sequence.
        i += length == 0 ? 1 : length;
    }
    return out;
}

}  // namespace barrage
