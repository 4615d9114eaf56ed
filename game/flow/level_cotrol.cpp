#include "game/flow/level_cotrol.h"

namespace barrage::game {

void LevelCotrol::describe(ClassBuilder<LevelCotrol>& c) {
    c.classWide("instance", &LevelCotrol::instance);
    c.hidden("sceneIndex", &LevelCotrol::sceneIndex);
    c.hidden("levelPassed", &LevelCotrol::levelPassed);
}

void LevelCotrol::start() {
    if (instance.isNone())
        instance = handle().as<LevelCotrol>();
    else if (instance.get() != this)
        Objects::destroy(gameObject());
    // A duplicate still reads like the first one; it is gone at the end of this frame anyway.
    sceneIndex = Scenes::activeBuildIndex();
    levelPassed = Prefs::getInt("LevelPassed");
}

void LevelCotrol::youWin() {
    // The two delayed calls name operations nobody defines; they are requested and run nothing.
    if (sceneIndex == kLastLevel) {
        invoke("loadMainMenu", 1);
        return;
    }
    // Raised, never set: another copy of the game may have stored a higher level since our start.
    if (levelPassed < sceneIndex) Prefs::raiseInt("LevelPassed", sceneIndex);
    invoke("loadNextLevel", 1);
}

}  // namespace barrage::game
