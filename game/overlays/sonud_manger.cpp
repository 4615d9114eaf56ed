#include "game/overlays/sonud_manger.h"

namespace barrage::game {

void SonudManger::describe(ClassBuilder<SonudManger>& c) {
    c.classWide("Cannon", &SonudManger::Cannon);
    c.classWide("ADS", &SonudManger::ADS);
    c.operation("PlaySound", &SonudManger::PlaySound);
}

// The manager that started last is the one heard.
void SonudManger::start() {
    Cannon = Resources::loadClip("CannonS");
    ADS = getComponent<AudioSource>();
}

// The request text ends in a small s, the resource name in a capital one: both are exact.
void SonudManger::PlaySound(std::string Clip) {
    if (Clip != "Cannons") return;
    ADS->playOneShot(Cannon, 1);
}

}  // namespace barrage::game
