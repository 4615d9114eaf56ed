#pragma once
// The player body: steered sideways by on-screen controls, jumps from the ground, spends the
// bonus counter and then health on hazards, and shows both in two labels.
#include <cstdint>

#include "platform/platform.h"

namespace barrage::game {

class Movement : public Behaviour {
public:
    float Speed = 10;
    Handle<RigidBody> rb;
    float jump = 8;
    std::int32_t PH = 3;
    Handle<Renderer> rd;
    Handle<Label> Health;
    Handle<Label> HPP;
    Handle<Label> GameOver;
    // The bonus counter: one value for the whole run, shared by every player body.
    static inline std::int32_t add = 0;
    Handle<GameObject> AM;
    bool momement = false;  // true = left
    bool dontmove = false;
    bool canJump = false;
    bool canJump2 = false;
    bool canJump3 = false;

    static void describe(ClassBuilder<Movement>& c);

    void start() override;
    void update() override;
    void onContactBegin(Handle<GameObject> other) override;
    void onContactEnd(Handle<GameObject> other) override;
    void onTriggerEnter(Handle<GameObject> other) override;

    void AllowMovementt(bool movement);
    void dontAllowMovement();
    void Jump();
    void MoveLift();
    void MoveRight();
    void StopMoving();

private:
    void HandleMoving();
};

}  // namespace barrage::game
