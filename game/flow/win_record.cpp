/*
 * Each frame, asks the level controller for its latest win and, once there is one, rewrites the
 * labels from it and the store.
 */
#include "game/flow/win_record.h"

#include "game/flow/level_cotrol.h"
#include "game/flow/level_records.h"

namespace barrage::game {

void WinRecord::describe(ClassBuilder<WinRecord>& c) {
    c.field("par", &WinRecord::par);
    c.field("TimeText", &WinRecord::TimeText);
    c.field("BestText", &WinRecord::BestText);
    c.field("ParText", &WinRecord::ParText);
    c.field("MedalText", &WinRecord::MedalText);
}

void WinRecord::update() {
    // Until the first win the labels keep the text the scene gave them.
    if (LevelCotrol::instance.isNone() || !LevelCotrol::instance->hasWon()) return;
    const LevelCotrol& level = *LevelCotrol::instance;
    const std::int32_t time = level.lastWinTime();
    // The last level records nothing, its best time included.
    const bool kept = level.level() >= 1 && level.level() != LevelCotrol::kLastLevel;
    if (!TimeText.isNone()) TimeText->setText("Time " + secondsText(time));
    // youWin lowers the stored best right after it sets the win time, so a first win shows its own
    // time here.
    if (!BestText.isNone())
        BestText->setText(kept ? "Best " + secondsText(Prefs::getInt(bestTimeKey(level.level())))
                               : std::string("Best: not kept here"));
    // Compares raw milliseconds, not the rounded text: with par 8530, a win in 8526 is beaten
    // although both print as 8.53 s.
    if (!ParText.isNone())
        ParText->setText(par <= 0      ? std::string("Par -")
                         : time < par  ? "Par " + secondsText(par) + ", beaten!"
                         : time == par ? "Par " + secondsText(par) + ", matched!"
                                       : "Par " + secondsText(par));
    if (!MedalText.isNone()) {
        const bool earlier = kept && Prefs::getInt(medalKey(level.level())) > 0;
        // The unhurt cases come before the stored medal, because an unhurt win has just stored
        // that medal itself.
        MedalText->setText(!kept && level.lastWinUnhurt() ? "Won without a hit"
                           : level.lastWinUnhurt()        ? "No-hit medal!"
                           : earlier                      ? "No-hit medal from an earlier win"
                                                          : "No medal: you were hit");
    }
}

}  // namespace barrage::game
