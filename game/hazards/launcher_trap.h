#pragma once
// A launcher trap: every trigger entry, whatever entered, fires one projectile from the launch
// point along its forward axis.
#include "platform/platform.h"

namespace barrage::game {

class hhhhh : public Behaviour {
public:
    Handle<RigidBody> fireH;  // the projectile template
    Handle<GameObject> trs;   // the launch point

    static void describe(ClassBuilder<hhhhh>& c);
    void onTriggerEnter(Handle<GameObject> other) override;

private:
    static constexpr float kPush = 300;
};

}  // namespace barrage::game
