#include "game/overlays/menu.h"

#include "game/player/movement.h"

namespace barrage::game {

void Menu::describe(ClassBuilder<Menu>& c) {
    c.classWide("GameIsPased", &Menu::GameIsPased);
    c.field("menu", &Menu::menu);
    c.hidden("save", &Menu::save);
    c.operation("Resume", &Menu::Resume);
    c.operation("Quie", &Menu::Quie);
    c.onSceneReplaced([] { GameIsPased = false; });
}

// Every-frame hooks run at time scale 0 too, so the key that pauses also resumes.
void Menu::update() {
    if (!Input::getKeyDown(Key::Escape)) return;
    if (GameIsPased)
        Resume();
    else
        Pause();
}

void Menu::Pause() {
    menu->setActive(true);
    Time::setScale(0);
    GameIsPased = true;
}

void Menu::Resume() {
    menu->setActive(false);
    Time::setScale(1);
    GameIsPased = false;
}

// The panel is not hidden: it goes away with the level. The load takes effect after this returns,
// so the main menu starts with the counter and the flag already cleared.
void Menu::Quie() {
    const std::int32_t index = Scenes::activeBuildIndex();
    save = index;
    Prefs::setInt("SavedScane", save);
    Time::setScale(1);
    Scenes::load(0);
    Movement::add = 0;
    GameIsPased = false;
}

}  // namespace barrage::game
