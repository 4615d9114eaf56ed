#pragma once
// Problem lines quote what a person gave, which may be huge, span lines or hold terminal control
// codes. Shown, each is one line of bounded length of printable UTF-8: control characters (C0 and
// C1) and bytes that are not UTF-8 are written as escapes.
#include <cstddef>
#include <string>
#include <string_view>

namespace barrage {

constexpr std::size_t kMaxProblemLineBytes = 1000;

std::string oneLine(std::string_view text, std::size_t maxBytes = kMaxProblemLineBytes);

// The length of the well-formed UTF-8 sequence that starts at `at` (no overlong forms, no
// surrogates, nothing past U+10FFFF), 0 when there is none.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);
// The code point of the well-formed sequence of `length` bytes at `at`.
char32_t utf8CodePoint(std::string_view text, std::size_t at, std::size_t length);

}  // namespace barrage
