#pragma once
// The shared cannon sound: loaded at start with the audio source of its own object, and played once
// for every "Cannons" request a control makes.
#include <string>

#include "platform/platform.h"

namespace barrage::game {

class SonudManger : public Behaviour {
public:
    static inline Handle<AudioClip> Cannon;

    static void describe(ClassBuilder<SonudManger>& c);

    void start() override;
    static void PlaySound(std::string Clip);

private:
    static inline Handle<AudioSource> ADS;
};

}  // namespace barrage::game
