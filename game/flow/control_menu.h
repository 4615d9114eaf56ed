#pragma once
// The level-select menu of the main menu scene: unlocks one level after another from the saved
// progress, and carries the main menu's load, reset and quit operations.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace barrage::game {

class ControlMenu : public Behaviour {
public:
    Handle<Button> ContinueButton;
    // Levels 2 to 75 in ascending order; there is no field for level 1.
    Handle<Button> level02Button, level03Button, level04Button, level05Button, level06Button;
    Handle<Button> level07Button, level08Button, level09Butten, level10Button, level11Button;
    Handle<Button> level12Button, level13Button, level14Button, level15Button, level16Button;
    Handle<Button> level17Butten, level18Butten, level19Button, level20Button, level21Button;
    Handle<Button> level22Button, level23Button, level24Button, level25Button, level26Butten;
    Handle<Button> level27Butten, level28Button, level29Butten, level30Butten, level31Button;
    Handle<Button> level32Button, level33Button, level34Button, level35Button, level36Button;
    Handle<Button> level37Button, level38Butten, level39Butten, level40Button, level41Button;
    Handle<Button> level42Button, level43Button, level44Button, level45Button, level46Button;
    Handle<Button> level47Button, level48Butten, level49Butten, level50Button, level51Button;
    Handle<Button> level52Button, level53Button, level54Butten, level55Butten, level56Button;
    Handle<Button> level57Button, level58Button, level59Button, level60Button, level61Button;
    Handle<Button> level62Button, level63Butten, level64Butten, level65Button, level66Button;
    Handle<Button> level67Button, level68Button, level69Button, level70Button, level71Button;
    Handle<Button> level72Button, level73Butten, level74Butten, level75Button;

    static constexpr std::size_t kLevelButtonCount = 74;
    struct LevelButtonField {
        const char* name;
        Handle<Button> ControlMenu::*member;
    };
    // The level-button fields in field order: level 2 first. The unlock walks this order.
    static const std::array<LevelButtonField, kLevelButtonCount> kLevelButtons;

    static void describe(ClassBuilder<ControlMenu>& c);

    void start() override;
    void levelToLoad(std::int32_t level);
    void resetPlayerPrefs();
    // Also bound to the menu's Quit button.
    void onApplicationQuit() override;

private:
    void turnAllButtonsOff();

    std::int32_t levelPassed = 0;
};

}  // namespace barrage::game
