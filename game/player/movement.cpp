/*
 * Turns control calls and collisions into flags and counters that update applies on the next
 * frame. AllowMovementt and dontAllowMovement only set flags, which HandleMoving turns into
 * sideways velocity; contacts set the flags Jump tests. Trigger entries lower the shared counter
 * add and then PH, and update reads both for the colour, the labels and the removal of the object.
 */
#include "game/player/movement.h"

#include "game/common/saturating.h"

namespace barrage::game {

void Movement::describe(ClassBuilder<Movement>& c) {
    c.field("Speed", &Movement::Speed);
    c.hidden("rb", &Movement::rb);
    c.field("jump", &Movement::jump);
    c.hidden("rd", &Movement::rd);
    c.field("Health", &Movement::Health);
    c.field("HPP", &Movement::HPP);
    c.field("GameOver", &Movement::GameOver);
    c.classWide("add", &Movement::add);
    c.field("AM", &Movement::AM);
    c.operation("AllowMovementt", &Movement::AllowMovementt);
    c.operation("dontAllowMovement", &Movement::dontAllowMovement);
    c.operation("Jump", &Movement::Jump);
    c.operation("MoveLift", &Movement::MoveLift);
    c.operation("MoveRight", &Movement::MoveRight);
    c.operation("StopMoving", &Movement::StopMoving);
}

void Movement::start() {
    rb = getComponent<RigidBody>();
    rd = getComponent<Renderer>();
    // Without this the body would run right at once: momement starts false, which HandleMoving
    // takes as right.
    dontmove = true;
}

void Movement::update() {
    if (PH <= 2) {
        rd->setColor(Color::yellow());
        Objects::destroy(AM);
        if (PH <= 1) {
            rd->setColor(Color::red());
            if (PH <= 0) {
                // Gone at the end of the frame, so the rest of this step still runs once.
                Objects::destroy(gameObject());
                Log::info("GameOver");
                GameOver->setText("GameOver");
            }
        }
    }
    Health->setText(textWithNumber("Health :", PH));
    // A label spent by a hazard is skipped; one the scene never gave fails like any reference.
    if (HPP.raw().isNull() || HPP.alive()) HPP->setText(textWithNumber("Plus :", add));
    HandleMoving();
}

void Movement::onContactBegin(Handle<GameObject> other) {
    if (other->compareTag("Ground")) canJump = true;
    if (other->compareTag("Ground2")) canJump2 = true;
    if (other->compareTag("Ground3")) canJump3 = true;
}

// Flags, not counts: leaving one of two touched grounds clears the flag.
void Movement::onContactEnd(Handle<GameObject> other) {
    if (other->compareTag("Ground")) canJump = false;
    if (other->compareTag("Ground2")) canJump2 = false;
    if (other->compareTag("Ground3")) canJump3 = false;
}

void Movement::onTriggerEnter(Handle<GameObject> other) {
    const std::string tag = other->tag();
    // With add at 1 an enemy leaves 0 and costs no health; at 0 it leaves -1, and PH drops from 3
    // to 2.
    if (tag == "Enemy") add = saturatingAdd(add, -1);
    // Made on every entry, whatever the tag.
    if (add < 0) {
        Objects::destroy(HPP);
        PH = saturatingAdd(PH, -1);
    }
    if (tag == "Win") {
        Objects::destroy(AM);
        // Tested after the loss above, so a win lifts PH to 3 at most.
        if (PH <= 2) PH = saturatingAdd(PH, 1);
    }
    if (tag == "boom") {
        add = saturatingAdd(add, -10);
        // Zero counts as spent here, unlike above: 12 becomes 2 and health is kept, 10 becomes 0
        // and PH falls from 3 to -7.
        if (add <= 0) {
            Objects::destroy(HPP);
            PH = saturatingAdd(PH, -10);
        }
    }
    Log::info(textWithNumber("Health :", PH));
}

void Movement::AllowMovementt(bool movement) {
    dontmove = false;
    momement = movement;
}

void Movement::dontAllowMovement() { dontmove = true; }

// Vertical speed is set, not added, so touching both grounds at once still gives a single jump's
// height.
void Movement::Jump() {
    if (canJump) {
        Vec3 v = rb->velocity();
        rb->setVelocity({v.x, jump, 0});
    }
    if (canJump2) {
        Vec3 v = rb->velocity();
        rb->setVelocity({v.x, jump, 0});
    }
}

// Keeping v.y lets a jump or fall carry on while steering.
void Movement::MoveLift() {
    Vec3 v = rb->velocity();
    rb->setVelocity({-Speed, v.y, 0});
}

void Movement::MoveRight() {
    Vec3 v = rb->velocity();
    rb->setVelocity({Speed, v.y, 0});
}

void Movement::StopMoving() {
    Vec3 v = rb->velocity();
    rb->setVelocity({0, v.y, 0});
}

// dontmove wins over the direction in momement.
void Movement::HandleMoving() {
    if (dontmove)
        StopMoving();
    else if (momement)
        MoveLift();
    else
        MoveRight();
}

}  // namespace barrage::game
