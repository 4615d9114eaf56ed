// Arbitrary bytes as an input script: parsed or refused with a ScriptError, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        barrage::InputScript::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    } catch (const barrage::ScriptError&) {
    }
    return 0;
}
