#pragma once
// The per-level controller: the one behaviour the win panel calls. It records a completed level
// in the saved progress.
#include <cstdint>

#include "platform/platform.h"

namespace barrage::game {

class LevelCotrol : public Behaviour {
public:
    // The level's registered controller; none once its object is gone (every scene load).
    static inline Handle<LevelCotrol> instance;

    // A win here is the end of the game's road: nothing is recorded.
    static constexpr std::int32_t kLastLevel = 65;

    static void describe(ClassBuilder<LevelCotrol>& c);

    void start() override;
    void youWin();

private:
    std::int32_t sceneIndex = 0;
    std::int32_t levelPassed = 0;  // as stored when the level began, so replays never lower it
};

}  // namespace barrage::game
