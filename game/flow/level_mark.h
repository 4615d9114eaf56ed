#pragma once
// A level button of the main menu that shows how its level went: it marks its own button when
// "LevelPassed" holds that level or a later one (only the values the level-select menu unlocks by,
// 1 to 74, mark anything), and writes under the level's name its best time, with a star for the
// no-hit medal, and its par.
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace barrage::game {

class LevelMark : public Behaviour {
public:
    std::int32_t level = 0;  // the build index the button loads
    std::int32_t par = 0;    // milliseconds: the time the level's shipped solution wins in

    static void describe(ClassBuilder<LevelMark>& c);

    void start() override;
    void update() override;

private:
    std::string name;                 // the button's text as the scene gives it
    std::string bestPref, medalPref;  // the level's keys, made once and read every frame
    // What the text was last written from, so an unchanged store writes nothing.
    std::int32_t shownBest = -1;
    bool shownMedal = false;
};

}  // namespace barrage::game
