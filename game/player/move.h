#pragma once
// A hint that goes away for good as soon as the right-arrow key is held.
#include "platform/platform.h"

namespace barrage::game {

class move : public Behaviour {
public:
    static void describe(ClassBuilder<move>& c);

    void update() override;
};

}  // namespace barrage::game
