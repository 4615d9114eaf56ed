#include "game/hazards/tank.h"

#include <cmath>

namespace barrage::game {

void Tank::describe(ClassBuilder<Tank>& c) {
    c.hidden("RG", &Tank::RG);
    c.field("Speed", &Tank::Speed);
}

void Tank::start() { RG = getComponent<RigidBody>(); }

void Tank::update() {
    const Vec3 v = RG->velocity();
    // Frozen time: the body keeps its velocity for when time runs again, and a tank that turned on
    // every frozen frame would come out of a freeze facing a direction decided by how long it lasted.
    if (Time::deltaTime() <= 0) return;
    if (std::fabs(double(v.x)) <= kStoppedSpeed) isRight = !isRight;
    // Speed is per second: scaling it by the frame time would make the tank crawl at high frame rates.
    const Vec3 now = RG->velocity();
    RG->setVelocity({isRight ? Speed : -Speed, now.y, 0});
}

}  // namespace barrage::game
