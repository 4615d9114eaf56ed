/*
 * Polls the player handle each frame and swaps the controls for the panel once a player that was
 * alive at start is gone.
 */
#include "game/flow/game_over_screen.h"

namespace barrage::game {

void GameOverScreen::describe(ClassBuilder<GameOverScreen>& c) {
    c.field("player", &GameOverScreen::player);
    c.field("panel", &GameOverScreen::panel);
    c.field("controls", &GameOverScreen::controls);
}

void GameOverScreen::start() { watching_ = player.alive(); }

void GameOverScreen::update() {
    if (!watching_ || player.alive()) return;
    // Cleared before the objects are touched, so the swap is attempted only once.
    watching_ = false;
    // The controls may be absent, unlike the panel, which is used without a check.
    if (GameObject* c = controls.get()) c->setActive(false);
    panel->setActive(true);
}

}  // namespace barrage::game
