// Under node the program is the script node was given, not node itself.
#include <emscripten.h>

#include <string>

#include "apps/barrage/executable_path.h"

namespace barrage {

namespace {
// clang-format off
EM_JS(int, nodeScriptPath, (char* buffer, int size), {
    const path = require("path").resolve(process.argv[1] || ".");
    if (buffer) stringToUTF8(path, buffer, size);
    return lengthBytesUTF8(path) + 1;
});
// clang-format on
}  // namespace

std::filesystem::path executablePath() {
    std::string path(static_cast<std::size_t>(nodeScriptPath(nullptr, 0)), '\0');
    nodeScriptPath(path.data(), static_cast<int>(path.size()));
    path.pop_back();
    return path;
}

}  // namespace barrage
