/*
 * Looks a clip up by joining its name to each known extension and asking the file system, after
 * isClipName has refused names that could lead elsewhere.
 */
#include "engine/audio/clip_files.h"

#include <filesystem>
#include <system_error>

namespace barrage {

namespace {
constexpr const char* kExtensions[] = {".wav", ".ogg"};
}

bool isClipName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

std::string findClipFile(const std::string& soundsFolder, std::string_view name) {
    if (!isClipName(name)) return {};
    // The order decides between duplicates: with both hit.wav and hit.ogg present, the .wav is
    // returned.
    for (const char* ext : kExtensions) {
        std::filesystem::path path = std::filesystem::path(soundsFolder) / (std::string(name) + ext);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path.string();
    }
    return {};
}

std::string clipFileNames(std::string_view name) {
    std::string n(name);
    return n + kExtensions[0] + " or " + n + kExtensions[1];
}

}  // namespace barrage
