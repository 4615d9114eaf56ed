// Registering another class's member as a field of this one.
#include "platform/platform.h"

struct Base : barrage::Behaviour {
    float wait = 1;
};
struct Other : barrage::Behaviour {
    float wait = 2;
};
struct Cannon : Base {
    static void describe(barrage::ClassBuilder<Cannon>& c) {
#ifdef BARRAGE_CONTROL
        c.field("wait", &Base::wait);
#else
        c.field("wait", &Other::wait);
#endif
    }
};

void add(barrage::Registry& r) { r.add<Cannon>("Cannon"); }
