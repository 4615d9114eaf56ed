#include "game/player/lea.h"

namespace barrage::game {

void Lea::describe(ClassBuilder<Lea>& c) {
    c.classWide("text2", &Lea::text2);
    c.classWide("dis", &Lea::dis);
    c.classWide("text", &Lea::text);
    // The shared object belongs to the scene that assigned it; the next scene starts shown.
    c.onSceneReplaced([] {
        text2 = {};
        dis = false;
    });
}

// A scene with no hints (nothing assigned text2, or its object is gone) has nothing to show:
// quietly, rather than an error line every frame.
void Lea::update() {
    if (!text2.alive()) return;
    text2->setActive(!dis);
}

}  // namespace barrage::game
