// Moving a behaviour out from under the engine.
#include <utility>

#include "platform/platform.h"

struct Mover : barrage::Behaviour {};

void take(Mover& m) {
#ifdef BARRAGE_CONTROL
    barrage::Handle<Mover> kept = m.handle().as<Mover>();
#else
    Mover kept = std::move(m);
#endif
    (void)kept;
}
