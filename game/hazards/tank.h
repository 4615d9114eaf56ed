#pragma once
// Drives its body back and forth along the world x axis, turning back whenever something stops it.
#include "platform/platform.h"

namespace barrage::game {

class Tank : public Behaviour {
public:
    static void describe(ClassBuilder<Tank>& c);

    void start() override;
    void update() override;

private:
    // At or below this x speed the tank counts as stopped.
    static constexpr double kStoppedSpeed = 0.01;

    Handle<RigidBody> RG;
    bool isRight = true;
    float Speed = 5;  // units per second
};

}  // namespace barrage::game
