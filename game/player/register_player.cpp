#include "game/player/follow_camera.h"
#include "game/player/movement.h"
#include "platform/registry.h"

namespace barrage::game {

// The player body and its camera.
void registerPlayerClasses(Registry& registry) {
    registry.add<Movement>("Movement");
    registry.add<camera>("camera");
}

}  // namespace barrage::game
