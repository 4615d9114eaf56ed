#pragma once
// Behaviours that keep their object's forward axis on a target, world up kept up. `Cannontreger`
// and `Look` are the same apart from the name of the target field.
#include "platform/platform.h"

namespace barrage::game {

// Turns `self` to face `target` now; a target that is unset or gone leaves the rotation as it is.
void faceTarget(GameObject& self, const Handle<GameObject>& target);

class Cannontreger : public Behaviour {
public:
    Handle<GameObject> treget;

    static void describe(ClassBuilder<Cannontreger>& c) { c.field("treget", &Cannontreger::treget); }
    void update() override { faceTarget(object(), treget); }
};

class Look : public Behaviour {
public:
    Handle<GameObject> game;

    static void describe(ClassBuilder<Look>& c) { c.field("game", &Look::game); }
    void update() override { faceTarget(object(), game); }
};

}  // namespace barrage::game
