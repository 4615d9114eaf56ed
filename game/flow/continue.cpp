#include "game/flow/continue.h"

namespace barrage::game {

void Continue::describe(ClassBuilder<Continue>& c) {
    c.hidden("Cont", &Continue::Cont);
    c.operation("ContGame", &Continue::ContGame);
}

// The key stays in the store, so the same level can be continued again and again.
void Continue::ContGame() {
    Cont = Prefs::getInt("SavedScane");
    if (Cont != 0) Scenes::load(Cont);
}

}  // namespace barrage::game
