#include "game/player/follow_camera.h"

namespace barrage::game {

void camera::describe(ClassBuilder<camera>& c) {
    c.field("Player", &camera::Player);
    c.hidden("v3", &camera::v3);
}

void camera::start() { v3 = object().position() - Player->position(); }

// After every-frame hooks, so the frame about to be drawn sees the player's latest position.
void camera::lateUpdate() {
    // A dead player leaves the camera where it was, without an error each frame.
    if (!Player.alive()) return;
    object().setPosition(Player->position() + v3);
}

}  // namespace barrage::game
