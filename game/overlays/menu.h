#pragma once
// The in-level pause menu: Escape shows the pause panel and freezes the level, the next Escape (or
// the panel's Resume button) hides it again; Quie leaves for the main menu and remembers the level.
#include <cstdint>

#include "platform/platform.h"

namespace barrage::game {

class Menu : public Behaviour {
public:
    // The pause menu is shown. It names a panel of the scene that set it, so a scene replacement
    // clears it: a stale flag would make the next level's first Escape resume instead of pause.
    static inline bool GameIsPased = false;
    Handle<GameObject> menu;

    static void describe(ClassBuilder<Menu>& c);

    void update() override;
    void onApplicationQuit() override {}
    void Resume();
    void Quie();

private:
    void Pause();

    std::int32_t save = 0;
};

}  // namespace barrage::game
