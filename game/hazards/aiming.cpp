#include "game/hazards/aiming.h"

namespace barrage::game {

// An aimer with nothing to aim at waits quietly: a muzzle whose target was shot down is not an
// error a level designer could act on each frame.
void faceTarget(GameObject& self, const Handle<GameObject>& target) {
    if (!target.alive()) return;
    self.lookAt(target->position(), {0, 1, 0});
}

}  // namespace barrage::game
