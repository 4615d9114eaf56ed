#pragma once
// Main menu buttons that start playing: the next build index, or level 2 or 3 directly. They
// consult no saved progress and leave the bonus counter alone.
#include "platform/platform.h"

namespace barrage::game {

class Play : public Behaviour {
public:
    static void describe(ClassBuilder<Play>& c);

    void PlayGame();
    void Level2();
    void Level3();
};

}  // namespace barrage::game
