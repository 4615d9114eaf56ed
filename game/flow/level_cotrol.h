#pragma once
// The per-level controller: the one behaviour the win panel calls. It records a completed level
// in the saved progress, with the level's best time and its no-hit medal.
#include <cstdint>

#include "platform/platform.h"

namespace barrage::game {

class LevelCotrol : public Behaviour {
public:
    // The level's registered controller; none once its object is gone (every scene load).
    static inline Handle<LevelCotrol> instance;

    // A win here is the end of the game's road: nothing is recorded, not even a best time.
    static constexpr std::int32_t kLastLevel = 65;

    static void describe(ClassBuilder<LevelCotrol>& c);

    void start() override;
    void youWin();

    // Something hurtful touched the player during this visit: no medal for its wins.
    void playerHit() { hit = true; }
    // The latest win of this visit, for the win panel: none until the goal is reached.
    bool hasWon() const { return winTime > 0; }
    std::int32_t lastWinTime() const { return winTime; }  // milliseconds of game time
    bool lastWinUnhurt() const { return winUnhurt; }
    std::int32_t level() const { return sceneIndex; }

private:
    std::int32_t sceneIndex = 0;
    std::int32_t levelPassed = 0;  // as stored when the level began, so replays never lower it
    double startedAt = 0;          // game time, which stands still while a panel freezes the level
    bool hit = false;
    std::int32_t winTime = 0;
    bool winUnhurt = false;
};

}  // namespace barrage::game
