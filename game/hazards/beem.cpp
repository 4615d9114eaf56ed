#include "game/hazards/beem.h"

namespace barrage::game {

void beem::describe(ClassBuilder<beem>& c) { c.hidden("anim", &beem::anim); }

// None when the object has no animation player; nothing reads it, so nothing fails.
void beem::start() { anim = getComponent<AnimationPlayer>(); }

void beem::onTriggerEnter(Handle<GameObject> other) { (void)other; }

}  // namespace barrage::game
