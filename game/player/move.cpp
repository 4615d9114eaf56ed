#include "game/player/move.h"

namespace barrage::game {

void move::describe(ClassBuilder<move>&) {}

// Held, not just pressed: a key already down when the level starts removes it in its first frame.
void move::update() {
    if (Input::getKey(Key::Right)) Objects::destroy(gameObject());
}

}  // namespace barrage::game
