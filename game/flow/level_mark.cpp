#include "game/flow/level_mark.h"

namespace barrage::game {

void LevelMark::describe(ClassBuilder<LevelMark>& c) {
    c.field("level", &LevelMark::level);
    c.field("par", &LevelMark::par);
}

void LevelMark::start() { update(); }

// Every frame, so a reset of the progress takes the mark off at once.
void LevelMark::update() {
    const std::int32_t passed = Prefs::getInt("LevelPassed");
    const bool won = passed >= 1 && passed <= 74 && level >= 1 && level <= passed;
    getComponent<Button>()->setMarked(won);
}

}  // namespace barrage::game
