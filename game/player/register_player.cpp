/*
 * Enters the player-side behaviours in the registry under their class names. Movement and movePc
 * are separate entries: the two player bodies share no base beyond Behaviour.
 */
#include "game/player/follow_camera.h"
#include "game/player/hints.h"
#include "game/player/lea.h"
#include "game/player/move.h"
#include "game/player/move_pc.h"
#include "game/player/movement.h"
#include "platform/registry.h"

namespace barrage::game {

// The player bodies, the camera and the hints.
void registerPlayerClasses(Registry& registry) {
    registry.add<Movement>("Movement");
    registry.add<camera>("camera");
    registry.add<movePc>("movePc");
    registry.add<move>("move");
    registry.add<Lea>("Lea");
    registry.add<Hints>("Hints");
}

}  // namespace barrage::game
