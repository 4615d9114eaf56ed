/*
 * Trigger entries only lower the health; the next update that finds it at zero or below destroys
 * the object and toggles the panel and time scale through the class-wide aA flag.
 */
#include "game/hazards/helocpter.h"

namespace barrage::game {

void Helocpter::describe(ClassBuilder<Helocpter>& c) {
    c.field("HleathEnemy", &Helocpter::HleathEnemy);
    c.classWide("aA", &Helocpter::aA);
    c.field("gg", &Helocpter::gg);
    c.operation("Resume", &Helocpter::Resume);
    c.onSceneReplaced([] { aA = false; });
}

void Helocpter::update() {
    if (HleathEnemy <= 0) {
        Objects::destroy(gameObject());
        // The flag is shared by all instances, so a second one dying while a panel is shown takes
        // the Resume branch and restarts time.
        if (aA)
            Resume();
        else
            Pause();
    }
    Log::info("s");
}

void Helocpter::onTriggerEnter(Handle<GameObject> other) {
    if (!other->compareTag("Help")) return;
    HleathEnemy -= 1;
    Log::info(textWithNumber("Enemy Hleath", HleathEnemy));
}

void Helocpter::Resume() {
    gg->setActive(false);
    Time::setScale(1);
    aA = false;
}

void Helocpter::Pause() {
    gg->setActive(true);
    Time::setScale(0);
    aA = true;
}

}  // namespace barrage::game
