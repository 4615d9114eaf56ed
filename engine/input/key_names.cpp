/*
 * Maps keys to script names and back through one table: a name's position is its key's value, so
 * the table must keep the order of Key.
 */
#include <array>

#include "engine/input/input_script.h"

namespace barrage {

namespace {

// clang-format off
constexpr std::array<const char*, static_cast<std::size_t>(Key::Count)> kKeyNames{
    "Escape", "Left", "Right", "Up", "Down", "Space", "Enter", "F3", "F12",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z"};
// clang-format on

}  // namespace

// The match is exact, case included; on failure `out` keeps its old value.
bool parseKey(std::string_view name, Key& out) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
        if (name == kKeyNames[i]) {
            out = static_cast<Key>(i);
            return true;
        }
    }
    return false;
}

const char* keyName(Key key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kKeyNames.size() ? kKeyNames[i] : "";
}

}  // namespace barrage
