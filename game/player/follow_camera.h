#pragma once
// The level's camera: keeps the offset from the player that the scene gives it at the start.
#include "platform/platform.h"

namespace barrage::game {

class camera : public Behaviour {
public:
    Handle<GameObject> Player;
    Vec3 v3{};

    static void describe(ClassBuilder<camera>& c);

    void start() override;
    void lateUpdate() override;
};

}  // namespace barrage::game
