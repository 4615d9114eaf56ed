#pragma once
// Reloads the scene it is in, unfrozen and without bonus.
#include "platform/platform.h"

namespace barrage::game {

class restart : public Behaviour {
public:
    static void describe(ClassBuilder<restart>& c);

    void reestart();
};

}  // namespace barrage::game
