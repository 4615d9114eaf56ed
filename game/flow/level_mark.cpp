/*
 * Compares the button's level with the saved progress once, at start, and sets the mark either
 * way.
 */
#include "game/flow/level_mark.h"

namespace barrage::game {

void LevelMark::describe(ClassBuilder<LevelMark>& c) { c.field("level", &LevelMark::level); }

void LevelMark::start() {
    const std::int32_t passed = Prefs::getInt("LevelPassed");
    // With 5 stored, levels 1 to 5 are marked and 6 is not; a level left at 0 never is.
    const bool won = passed >= 1 && passed <= 74 && level >= 1 && level <= passed;
    getComponent<Button>()->setMarked(won);
}

}  // namespace barrage::game
