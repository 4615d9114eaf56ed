/*
 * Reloads the active scene and resets the time scale and the static Movement::add, neither of
 * which belongs to a scene object.
 */
#include "game/flow/restart.h"

#include "game/player/movement.h"

namespace barrage::game {

void restart::describe(ClassBuilder<restart>& c) { c.operation("reestart", &restart::reestart); }

void restart::reestart() {
    Scenes::load(Scenes::activeBuildIndex());
    Time::setScale(1);
    Movement::add = 0;
}

}  // namespace barrage::game
