#include "game/overlays/ar.h"

#include <string>

namespace barrage::game {

void ar::describe(ClassBuilder<ar>& c) {
    c.hidden("volume", &ar::volume);
    c.hidden("audioS", &ar::audioS);
    c.operation("mute", &ar::mute);
}

void ar::start() {
    volume = getComponent<Slider>();
    Handle<GameObject> source = Objects::find(kSourceName);
    if (source.isNone()) throw GameError(std::string("no scene object is named \"") + kSourceName + "\"");
    audioS = source->getComponent<AudioSource>();
}

// The slider's value goes in as it is: no scaling, clamping or curve.
void ar::update() {
    const float value = volume->value();
    audioS->setVolume(value);
}

// The pause belongs to the platform: this class keeps no state of its own.
void ar::mute() { Audio::setPaused(!Audio::paused()); }

}  // namespace barrage::game
