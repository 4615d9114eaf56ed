#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "engine/prefs/prefs_store.h"

#ifdef __ANDROID__
#include <SDL.h>
#endif

namespace barrage {

namespace {
// Each folder of `path` that is missing, made private to the player as the platform's own
// library makes it.
bool makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}
}  // namespace

std::string userDataFolder() {
#ifdef __ANDROID__
    // Inside the app's own files folder.
    std::string folder;
    if (char* f = SDL_GetPrefPath("Barrage", "Barrage")) {
        folder = f;
        SDL_free(f);
    }
    return folder;
#else
    // The XDG data folder, as desktop Linux has it.
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        base = data;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        return {};
    if (base.back() != '/') base += '/';
    const std::string folder = base + "Barrage/Barrage/";
    return makeFolders(folder) ? folder : std::string();
#endif
}

std::string defaultPrefsPath() {
    const std::string folder = userDataFolder();
    return folder.empty() ? "./prefs.sqlite" : folder + "prefs.sqlite";
}

}  // namespace barrage
