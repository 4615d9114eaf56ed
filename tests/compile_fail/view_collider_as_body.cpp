// A collider handle seen as a body would resolve to whatever body shares its index.
#include "platform/platform.h"

struct Cannon : barrage::Behaviour {};

void push(barrage::Handle<barrage::Collider> c, barrage::Handle<barrage::Behaviour> b) {
    (void)b.as<Cannon>();  // behaviour to behaviour: checked on use
#ifdef BARRAGE_CONTROL
    (void)c->gameObject()->getComponent<barrage::RigidBody>();
#else
    (void)c.as<barrage::RigidBody>();
#endif
}
