#pragma once
// Problem lines quote what a person gave, which may be huge, span lines or hold terminal control
// codes. Shown, each is one line of bounded length with control characters written as escapes.
#include <cstddef>
#include <string>
#include <string_view>

namespace barrage {

constexpr std::size_t kMaxProblemLineBytes = 1000;

std::string oneLine(std::string_view text, std::size_t maxBytes = kMaxProblemLineBytes);

}  // namespace barrage
