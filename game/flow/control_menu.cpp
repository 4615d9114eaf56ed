/*
 * Turns the saved "LevelPassed" value into the set of level buttons that can be pressed. One
 * static table of names and member pointers drives describe, start and turnAllButtonsOff, so its
 * order is both the registration order and the unlock order. At start the whole menu is locked and
 * then a leading run of the table is opened, with Continue last. A reset locks the menu again and
 * clears the store, while loading a level and quitting go straight to the platform without
 * touching the buttons.
 */
#include "game/flow/control_menu.h"

namespace barrage::game {

// Index i holds the button of level i + 2: index 0 is level 2 and index 73 is level 75. The
// position alone decides when a button unlocks, so a swapped pair would open the wrong level. Each
// string repeats the exact spelling of its member, "Butten" included.
const std::array<ControlMenu::LevelButtonField, ControlMenu::kLevelButtonCount> ControlMenu::kLevelButtons{{
    {"level02Button", &ControlMenu::level02Button}, {"level03Button", &ControlMenu::level03Button},
    {"level04Button", &ControlMenu::level04Button}, {"level05Button", &ControlMenu::level05Button},
    {"level06Button", &ControlMenu::level06Button}, {"level07Button", &ControlMenu::level07Button},
    {"level08Button", &ControlMenu::level08Button}, {"level09Butten", &ControlMenu::level09Butten},
    {"level10Button", &ControlMenu::level10Button}, {"level11Button", &ControlMenu::level11Button},
    {"level12Button", &ControlMenu::level12Button}, {"level13Button", &ControlMenu::level13Button},
    {"level14Button", &ControlMenu::level14Button}, {"level15Button", &ControlMenu::level15Button},
    {"level16Button", &ControlMenu::level16Button}, {"level17Butten", &ControlMenu::level17Butten},
    {"level18Butten", &ControlMenu::level18Butten}, {"level19Button", &ControlMenu::level19Button},
    {"level20Button", &ControlMenu::level20Button}, {"level21Button", &ControlMenu::level21Button},
    {"level22Button", &ControlMenu::level22Button}, {"level23Button", &ControlMenu::level23Button},
    {"level24Button", &ControlMenu::level24Button}, {"level25Button", &ControlMenu::level25Button},
    {"level26Butten", &ControlMenu::level26Butten}, {"level27Butten", &ControlMenu::level27Butten},
    {"level28Button", &ControlMenu::level28Button}, {"level29Butten", &ControlMenu::level29Butten},
    {"level30Butten", &ControlMenu::level30Butten}, {"level31Button", &ControlMenu::level31Button},
    {"level32Button", &ControlMenu::level32Button}, {"level33Button", &ControlMenu::level33Button},
    {"level34Button", &ControlMenu::level34Button}, {"level35Button", &ControlMenu::level35Button},
    {"level36Button", &ControlMenu::level36Button}, {"level37Button", &ControlMenu::level37Button},
    {"level38Butten", &ControlMenu::level38Butten}, {"level39Butten", &ControlMenu::level39Butten},
    {"level40Button", &ControlMenu::level40Button}, {"level41Button", &ControlMenu::level41Button},
    {"level42Button", &ControlMenu::level42Button}, {"level43Button", &ControlMenu::level43Button},
    {"level44Button", &ControlMenu::level44Button}, {"level45Button", &ControlMenu::level45Button},
    {"level46Button", &ControlMenu::level46Button}, {"level47Button", &ControlMenu::level47Button},
    {"level48Butten", &ControlMenu::level48Butten}, {"level49Butten", &ControlMenu::level49Butten},
    {"level50Button", &ControlMenu::level50Button}, {"level51Button", &ControlMenu::level51Button},
    {"level52Button", &ControlMenu::level52Button}, {"level53Button", &ControlMenu::level53Button},
    {"level54Butten", &ControlMenu::level54Butten}, {"level55Butten", &ControlMenu::level55Butten},
    {"level56Button", &ControlMenu::level56Button}, {"level57Button", &ControlMenu::level57Button},
    {"level58Button", &ControlMenu::level58Button}, {"level59Button", &ControlMenu::level59Button},
    {"level60Button", &ControlMenu::level60Button}, {"level61Button", &ControlMenu::level61Button},
    {"level62Button", &ControlMenu::level62Button}, {"level63Butten", &ControlMenu::level63Butten},
    {"level64Butten", &ControlMenu::level64Butten}, {"level65Button", &ControlMenu::level65Button},
    {"level66Button", &ControlMenu::level66Button}, {"level67Button", &ControlMenu::level67Button},
    {"level68Button", &ControlMenu::level68Button}, {"level69Button", &ControlMenu::level69Button},
    {"level70Button", &ControlMenu::level70Button}, {"level71Button", &ControlMenu::level71Button},
    {"level72Button", &ControlMenu::level72Button}, {"level73Butten", &ControlMenu::level73Butten},
    {"level74Butten", &ControlMenu::level74Butten}, {"level75Button", &ControlMenu::level75Button},
}};

void ControlMenu::describe(ClassBuilder<ControlMenu>& c) {
    c.field("ContinueButton", &ControlMenu::ContinueButton);
    // The level buttons are registered from the table, so a new level button needs a table entry
    // and a matching kLevelButtonCount, but no line here.
    for (const LevelButtonField& f : kLevelButtons) c.field(f.name, f.member);
    c.hidden("levelPassed", &ControlMenu::levelPassed);
    c.operation("levelToLoad", &ControlMenu::levelToLoad);
    c.operation("resetPlayerPrefs", &ControlMenu::resetPlayerPrefs);
    c.operation("OnApplicationQuit", &ControlMenu::onApplicationQuit);
}

// An unset button stops the work at that button: the ones before it keep what was done.
void ControlMenu::start() {
    levelPassed = Prefs::getInt("LevelPassed");
    // Locking comes before the range check, so the early return leaves the whole menu off,
    // Continue included.
    turnAllButtonsOff();
    // A value outside 1 to 74 opens nothing, and the upper bound keeps the loop's index inside the
    // table. With 3 stored, indexes 0 to 2 are enabled, which are levels 2, 3 and 4.
    if (levelPassed < 1 || levelPassed > std::int32_t(kLevelButtonCount)) return;
    // Level N completed opens levels 2 to N + 1: the first N level buttons.
    for (std::int32_t i = 0; i < levelPassed; ++i) (this->*kLevelButtons[i].member)->setInteractable(true);
    // Depends on "LevelPassed" alone; whether there is a saved scene to return to is checked only
    // when Continue::ContGame runs.
    ContinueButton->setInteractable(true);
}

// Checked against neither the unlock nor the scene list: the platform reports a bad index.
void ControlMenu::levelToLoad(std::int32_t level) { Scenes::load(level); }

// Locks the buttons directly because start is not run again here. Every key is deleted, not just
// "LevelPassed", while the levelPassed member keeps its old value until the next start.
void ControlMenu::resetPlayerPrefs() {
    turnAllButtonsOff();
    Prefs::deleteAll();
}

void ControlMenu::onApplicationQuit() { Application::quit(); }

void ControlMenu::turnAllButtonsOff() {
    ContinueButton->setInteractable(false);
    // The table is shared by all instances and holds member pointers, so each one is applied to
    // this object to reach its own handle.
    for (const LevelButtonField& f : kLevelButtons) (this->*f.member)->setInteractable(false);
}

}  // namespace barrage::game
