#include "game/flow/play.h"

#include "game/common/saturating.h"

namespace barrage::game {

void Play::describe(ClassBuilder<Play>& c) {
    c.operation("PlayGame", &Play::PlayGame);
    c.operation("Level2", &Play::Level2);
    c.operation("Level3", &Play::Level3);
}

// From the main menu (build index 0) this is level 1.
void Play::PlayGame() { Scenes::load(saturatingAdd(Scenes::activeBuildIndex(), 1)); }

void Play::Level2() { Scenes::load(2); }

void Play::Level3() { Scenes::load(3); }

}  // namespace barrage::game
