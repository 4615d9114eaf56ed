#pragma once
// The keyboard player: a second, simpler body steered by the axis "Horizontal" and the button
// "Jump", with a float health of its own shown in one label.
#include "platform/platform.h"

namespace barrage::game {

class movePc : public Behaviour {
public:
    float speed = 5;
    Handle<RigidBody> rb;
    float h = 300;
    Handle<Renderer> ren;
    float jump = 5;
    Handle<Label> ht;

    static void describe(ClassBuilder<movePc>& c);

    void start() override;
    void update() override;
    void onTriggerEnter(Handle<GameObject> other) override;
};

}  // namespace barrage::game
