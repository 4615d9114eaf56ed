/*
 * Each trigger entry spawns a copy of the template with the launch point's position and rotation,
 * then pushes it.
 */
#include "game/hazards/launcher_trap.h"

namespace barrage::game {

void hhhhh::describe(ClassBuilder<hhhhh>& c) {
    c.field("fireH", &hhhhh::fireH);
    c.field("trs", &hhhhh::trs);
}

void hhhhh::onTriggerEnter(Handle<GameObject> other) {
    Vec3 at = trs->position();
    Quat rotation = trs->rotation();
    Handle<RigidBody> projectile = Objects::spawn(fireH, at, rotation);
    Vec3 f = trs->forward();
    // The axis is scaled by kPush, so a forward of (0, 0, 1) gives a force of (0, 0, 300).
    projectile->addForce({f.x * kPush, f.y * kPush, f.z * kPush});
}

}  // namespace barrage::game
