#pragma once
// An enemy with health: each "Help" entry takes a point, and at 0 it removes itself and toggles its
// panel together with the game time scale.
#include "platform/platform.h"

namespace barrage::game {

class Helocpter : public Behaviour {
public:
    float HleathEnemy = 3;
    // A panel is shown. It names a panel of the scene that set it, so a scene replacement clears it:
    // a stale flag would make the next level's first dying helicopter hide a panel nobody saw.
    static inline bool aA = false;
    Handle<GameObject> gg;

    static void describe(ClassBuilder<Helocpter>& c);

    void update() override;
    void onTriggerEnter(Handle<GameObject> other) override;

    // Reachable from the panel's own controls too, so a frozen level always has a way on.
    void Resume();

private:
    void Pause();
};

}  // namespace barrage::game
