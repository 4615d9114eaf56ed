#pragma once
// Holds its object's animation player; nothing drives it yet.
#include "platform/platform.h"

namespace barrage::game {

class beem : public Behaviour {
public:
    static void describe(ClassBuilder<beem>& c);

    void start() override;
    void onTriggerEnter(Handle<GameObject> other) override;

private:
    Handle<AnimationPlayer> anim;
};

}  // namespace barrage::game
