#include "game/player/hints.h"

#include <cmath>

#include "game/player/lea.h"

namespace barrage::game {

namespace {
// Further than a body settling onto the ground ever drifts; less than one frame of walking.
constexpr float kMovedSideways = 0.05f;
constexpr float kRising = 1.0f;
}  // namespace

void Hints::describe(ClassBuilder<Hints>& c) {
    c.field("hints", &Hints::hints);
    c.field("player", &Hints::player);
    c.field("linger", &Hints::linger);
}

void Hints::start() {
    Lea::text2 = hints;
    Lea::dis = false;
    startPosition_ = player->position();
}

void Hints::update() {
    if (!acted_) acted_ = hasActed();
    if (!acted_) return;
    sinceAction_ += Time::deltaTime();
    if (sinceAction_ >= linger) Lea::dis = true;
}

// Watching the body rather than the controls covers every way of playing: buttons, keys, a pad.
bool Hints::hasActed() const {
    const GameObject* p = player.get();
    if (!p) return true;  // a player gone for good has nothing left to learn
    if (std::fabs(p->position().x - startPosition_.x) > kMovedSideways) return true;
    const RigidBody* body = p->getComponent<RigidBody>().get();
    return body && body->velocity().y > kRising;
}

}  // namespace barrage::game
