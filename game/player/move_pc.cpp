#include "game/player/move_pc.h"

namespace barrage::game {

void movePc::describe(ClassBuilder<movePc>& c) {
    c.field("speed", &movePc::speed);
    c.hidden("rb", &movePc::rb);
    c.hidden("h", &movePc::h);
    c.hidden("ren", &movePc::ren);
    c.field("jump", &movePc::jump);
    c.field("ht", &movePc::ht);
}

void movePc::start() {
    rb = getComponent<RigidBody>();
    ren = getComponent<Renderer>();
}

void movePc::update() {
    const float a = Input::getAxis("Horizontal");
    const Vec3 v = rb->velocity();
    rb->setVelocity({speed * a, v.y, 0});
    // Three separate reads: at 1 or less the body is painted yellow, then red, in one frame.
    if (h <= 2) ren->setColor(Color::yellow());
    if (h <= 1) ren->setColor(Color::red());
    // Gone at the end of the frame; the jump and the label below still run once.
    if (h <= 0) Objects::destroy(gameObject());
    // No ground test, and the current velocity is not read: a jump rises straight up.
    if (Input::getButtonDown("Jump")) rb->setVelocity({0, jump, 0});
    ht->setText(textWithNumber("Hleath:", h));
}

void movePc::onTriggerEnter(Handle<GameObject> other) {
    if (!other->compareTag("Enemy")) return;
    h -= 1;
    Log::info(textWithNumber("hleath", h));
}

}  // namespace barrage::game
