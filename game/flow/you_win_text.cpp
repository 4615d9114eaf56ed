#include "game/flow/you_win_text.h"

#include "game/common/saturating.h"
#include "game/flow/level_cotrol.h"
#include "game/player/movement.h"

namespace barrage::game {

void YouWinText::describe(ClassBuilder<YouWinText>& c) {
    c.classWide("YWG", &YouWinText::YWG);
    c.field("GWY", &YouWinText::GWY);
    c.operation("Next", &YouWinText::Next);
    c.operation("Quit", &YouWinText::Quit);
    c.onSceneReplaced([] { YWG = false; });
}

void YouWinText::onTriggerEnter(Handle<GameObject> other) {
    if (!other->compareTag("Win")) return;
    // Every entry records first, also the one that hides the panel.
    LevelCotrol::instance->youWin();
    if (YWG)
        Resume();
    else
        Pause();
}

void YouWinText::Pause() {
    GWY->setActive(true);
    Time::setScale(0);
    YWG = true;
}

void YouWinText::Resume() {
    GWY->setActive(false);
    Time::setScale(1);
    YWG = false;
}

// The panel is not hidden: it goes away with the old scene.
void YouWinText::Next() {
    Time::setScale(1);
    Scenes::load(saturatingAdd(Scenes::activeBuildIndex(), 1));
    YWG = false;
    Movement::add = 0;
}

void YouWinText::Quit() {
    Time::setScale(1);
    Scenes::load(0);
    YWG = false;
    Movement::add = 0;
}

void YouWinText::Fadeto(std::string nextLevel) {
    (void)nextLevel;
    throw NotImplemented("YouWinText.Fadeto");
}

}  // namespace barrage::game
