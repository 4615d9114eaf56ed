#include <charconv>

#include <fmt/format.h>

#include "platform/services.h"

namespace barrage {

// Written straight, as fmt would write it: HUD labels are rebuilt every frame.
std::string textWithNumber(std::string_view literal, std::int32_t number) {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    std::string text;
    text.reserve(literal.size() + static_cast<std::size_t>(end - digits));
    text.append(literal);
    text.append(digits, static_cast<std::size_t>(end - digits));
    return text;
}

// fmt gives the shortest text that reads back as the same float, and already writes whole values
// without a fraction ("300", not "300.0").
std::string textWithNumber(std::string_view literal, float number) {
    return fmt::format("{}{}", literal, number);
}

}  // namespace barrage
