#include "game/flow/level_mark.h"

#include "game/flow/level_records.h"

namespace barrage::game {

void LevelMark::describe(ClassBuilder<LevelMark>& c) {
    c.field("level", &LevelMark::level);
    c.field("par", &LevelMark::par);
}

void LevelMark::start() {
    name = getComponent<Button>()->text();
    bestPref = bestTimeKey(level);
    medalPref = medalKey(level);
    update();
}

// Every frame, so a reset of the progress takes the mark and the times off at once.
void LevelMark::update() {
    const std::int32_t passed = Prefs::getInt("LevelPassed");
    const bool won = passed >= 1 && passed <= 74 && level >= 1 && level <= passed;
    Handle<Button> button = getComponent<Button>();
    button->setMarked(won);
    const std::int32_t best = Prefs::getInt(bestPref);
    const bool medal = Prefs::getInt(medalPref) > 0;
    if (best == shownBest && medal == shownMedal) return;
    shownBest = best;
    shownMedal = medal;
    // The star goes by the time, clear of the tick in the button's corner.
    std::string text = name;
    if (best > 0 || medal) text += "\n" + (best > 0 ? secondsText(best) : std::string("-"));
    if (medal) text += " \xE2\x98\x85";
    if (par > 0) text += "\npar " + secondsText(par);
    button->setText(std::move(text));
}

}  // namespace barrage::game
