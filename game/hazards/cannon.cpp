#include "game/hazards/cannon.h"

namespace barrage::game {

void CannonBase::start() { startRoutine("Cannon"); }

// The sound comes first in each shot, so a shot that fails on the muzzle or the projectile
// template has still been heard.
Routine CannonBase::Cannon() {
    co_await waitSeconds(wait);
    for (;;) {
        Sound(object().position());
        Vec3 at = where->position();
        Quat rotation = where->rotation();
        Handle<RigidBody> projectile = Objects::spawn(Fire, at, rotation);
        Vec3 axis = axis_ == PushAxis::Up ? where->up() : where->forward();
        projectile->addForce({axis.x * power, axis.y * power, axis.z * power});
        co_await waitSeconds(wait);
    }
}

// The copy's own audio source starts the clip when the copy becomes active; the copy goes once
// the clip has run out.
void CannonBase::Sound(Vec3 Var) {
    Handle<GameObject> copy = Objects::spawn(soundTemplate(), Var, Quat{0, 0, 0, 0});
    copy->setActive(true);
    Handle<AudioSource> source = copy->getComponent<AudioSource>();
    float length = source->clip()->length();
    Objects::destroy(copy, length);
}

}  // namespace barrage::game
