#pragma once
// Sits on the player body and tells the level controller of every hit (an entry of an object
// tagged "Enemy" or "boom"), so a win without one earns the level's medal.
#include "platform/platform.h"

namespace barrage::game {

class HitWatch : public Behaviour {
public:
    static void describe(ClassBuilder<HitWatch>& c);

    void onTriggerEnter(Handle<GameObject> other) override;
};

}  // namespace barrage::game
