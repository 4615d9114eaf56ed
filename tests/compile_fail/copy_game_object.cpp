// A behaviour keeping a copy of its object instead of a handle.
#include "platform/platform.h"

void keep(const barrage::GameObject& o) {
#ifdef BARRAGE_CONTROL
    barrage::Handle<barrage::GameObject> kept = o.handle();
#else
    barrage::GameObject kept = o;
#endif
    (void)kept;
}
