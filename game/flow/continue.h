#pragma once
// The main menu's Continue button: back into the level last left through the pause menu.
#include <cstdint>

#include "platform/platform.h"

namespace barrage::game {

class Continue : public Behaviour {
public:
    static void describe(ClassBuilder<Continue>& c);

    void ContGame();

private:
    std::int32_t Cont = 0;  // "SavedScane" as read by the latest ContGame
};

}  // namespace barrage::game
