#include "game/flow/level_cotrol.h"

#include <cmath>
#include <limits>
#include <vector>

#include "game/flow/level_records.h"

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
    startedAt = Time::time();
}

void LevelCotrol::youWin() {
    // At least 1: a stored 0 means no time yet.
    const double ms = std::round((Time::time() - startedAt) * 1000.0);
    winTime = ms < 1                                          ? 1
              : ms > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                              : std::int32_t(ms);
    winUnhurt = !hit;
    // The two delayed calls name operations nobody defines; they are requested and run nothing.
    if (sceneIndex == kLastLevel) {
        invoke("loadMainMenu", 1);
        return;
    }
    // One write, so a kill or a power cut keeps the whole win or none of it. Raised and lowered,
    // never set: another copy of the game may have stored a higher level or a better time since.
    std::vector<PrefsChange> changes;
    if (levelPassed < sceneIndex) changes.push_back({PrefsChange::Kind::Raise, "LevelPassed", sceneIndex});
    // Only levels have a best time (a controller in the main menu scene is scene data's choice).
    if (sceneIndex >= 1) {
        changes.push_back({PrefsChange::Kind::Lower, bestTimeKey(sceneIndex), winTime});
        if (winUnhurt) changes.push_back({PrefsChange::Kind::Raise, medalKey(sceneIndex), 1});
    }
    if (!changes.empty()) Prefs::write(changes);
    invoke("loadNextLevel", 1);
}

}  // namespace barrage::game
