#include <SDL.h>

#include "engine/prefs/prefs_store.h"

namespace barrage {

std::string defaultPrefsPath() {
    // SDL creates the folder; it needs no SDL_Init for this.
    char* folder = SDL_GetPrefPath("Barrage", "Barrage");
    if (folder == nullptr) return "./prefs.sqlite";
    std::string path = std::string(folder) + "prefs.sqlite";
    SDL_free(folder);
    return path;
}

}  // namespace barrage
