/*
 * Declares the two saved-progress keys, then registers the level-flow behaviours, each under a
 * string name.
 */
#include "game/flow/continue.h"
#include "game/flow/control_menu.h"
#include "game/flow/game_over_screen.h"
#include "game/flow/hit_watch.h"
#include "game/flow/level_cotrol.h"
#include "game/flow/level_mark.h"
#include "game/flow/play.h"
#include "game/flow/restart.h"
#include "game/flow/win_record.h"
#include "game/flow/you_win_text.h"
#include "platform/registry.h"

namespace barrage::game {

// Level flow and saved progress.
void registerFlowClasses(Registry& registry) {
    // The per-level best time and medal keys are built from the level number at run time and are
    // not declared here.
    registry.declarePref("LevelPassed");  // the highest level won
    registry.declarePref("SavedScane");   // read by Continue
    // Each string repeats its class name letter for letter, odd spellings and lower case included.
    registry.add<LevelCotrol>("LevelCotrol");
    registry.add<YouWinText>("YouWinText");
    registry.add<ControlMenu>("ControlMenu");
    registry.add<Play>("Play");
    registry.add<Continue>("Continue");
    registry.add<restart>("restart");
    registry.add<LevelMark>("LevelMark");
    registry.add<GameOverScreen>("GameOverScreen");
    registry.add<HitWatch>("HitWatch");
    registry.add<WinRecord>("WinRecord");
}

}  // namespace barrage::game
