// A typed handle made from a raw index of some other pool.
#include "platform/platform.h"

barrage::Handle<barrage::RigidBody> body(barrage::Handle<barrage::Collider> c) {
#ifdef BARRAGE_CONTROL
    return c->gameObject()->getComponent<barrage::RigidBody>();
#else
    return barrage::Handle<barrage::RigidBody>(c.raw());
#endif
}
