#include <fmt/format.h>

#include "platform/services.h"

namespace barrage {

std::string textWithNumber(std::string_view literal, std::int32_t number) {
    return fmt::format("{}{}", literal, number);
}

// fmt gives the shortest text that reads back as the same float, and already writes whole values
// without a fraction ("300", not "300.0").
std::string textWithNumber(std::string_view literal, float number) {
    return fmt::format("{}{}", literal, number);
}

}  // namespace barrage
