#pragma once
// A level button of the main menu that shows whether its level is already won: it marks its own
// button when "LevelPassed" holds that level or a later one. Only the values the
// level-select menu unlocks by (1 to 74) mark anything.
#include <cstdint>

#include "platform/platform.h"

namespace barrage::game {

class LevelMark : public Behaviour {
public:
    std::int32_t level = 0;  // the build index the button loads
    std::int32_t par = 0;    // milliseconds: the time the level's shipped solution wins in

    static void describe(ClassBuilder<LevelMark>& c);

    void start() override;
    void update() override;
};

}  // namespace barrage::game
