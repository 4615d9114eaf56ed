// The game as a phone runs it: SDL's Android activity loads libmain.so and calls SDL_main. There is no
// command line; the game opens on the main menu in its window and keeps its saves where SDL puts them.
#include <SDL.h>

#include "apps/barrage/options.h"
#include "apps/barrage/session.h"

extern "C" __attribute__((visibility("default"))) int SDL_main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    barrage::Options options;
#ifdef __ANDROID__
    // The activity unpacks the APK's assets into the app's own files folder on first start.
    if (const char* files = SDL_AndroidGetInternalStoragePath())
        options.assets = std::string(files) + "/assets";
#endif
    bool fellBack = false;
    int code = barrage::runWindowSession(options, fellBack);
    // A phone without a usable GLES3 context has nothing to fall back to.
    return fellBack ? 1 : code;
}
