#pragma once
// Who drives the shared hint object: at start it hands `hints` to Lea and shows it; once the
// player has acted (moved sideways or jumped) and `linger` seconds of game time have passed, it
// hides it.
#include "platform/platform.h"

namespace barrage::game {

class Hints : public Behaviour {
public:
    Handle<GameObject> hints;
    Handle<GameObject> player;
    float linger = 0;

    static void describe(ClassBuilder<Hints>& c);

    void start() override;
    void update() override;

private:
    bool hasActed() const;

    Vec3 startPosition_{};
    bool acted_ = false;
    float sinceAction_ = 0;
};

}  // namespace barrage::game
