#pragma once
// Clean-up behaviours: the object removes itself when it enters (or is entered by) an object of
// one tag — "Finish" for `Destroy` (projectiles meeting the level's catch walls), "Enemy" for
// `Destroyball`.
#include "platform/platform.h"

namespace barrage::game {

class Destroy : public Behaviour {
public:
    static void describe(ClassBuilder<Destroy>& c) { c.removesItsObject(); }
    void onTriggerEnter(Handle<GameObject> other) override;
};

class Destroyball : public Behaviour {
public:
    static void describe(ClassBuilder<Destroyball>& c) { c.removesItsObject(); }
    void onTriggerEnter(Handle<GameObject> other) override;
};

}  // namespace barrage::game
