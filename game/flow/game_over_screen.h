#pragma once
// The game-over screen: once the player it watches is gone (its health ran out), it shows `panel`
// (with Restart and Main menu buttons of the scene's own) and hides `controls`, which have nothing
// left to move. The player's classes keep their own labels and rules; this only reads the handle.
#include "platform/platform.h"

namespace barrage::game {

class GameOverScreen : public Behaviour {
public:
    Handle<GameObject> player;
    Handle<GameObject> panel;
    Handle<GameObject> controls;

    static void describe(ClassBuilder<GameOverScreen>& c);

    void start() override;
    void update() override;

private:
    // Only a player seen alive can be lost: a scene without one never shows the screen.
    bool watching_ = false;
};

}  // namespace barrage::game
