#pragma once
// Volume and mute: sits on the volume slider and copies its value, every frame, into the volume of
// the audio source on the object named "_ص__ (1)"; `mute` toggles the global audio pause.
#include "platform/platform.h"

namespace barrage::game {

class ar : public Behaviour {
public:
    // The name has eight characters: low line, Arabic sad, two low lines, space, "(1)".
    static constexpr const char* kSourceName = "_\u0635__ (1)";

    static void describe(ClassBuilder<ar>& c);

    void start() override;
    void update() override;
    static void mute();

private:
    Handle<Slider> volume;
    Handle<AudioSource> audioS;
};

}  // namespace barrage::game
