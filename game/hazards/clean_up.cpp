/*
 * Both handlers test the tag of the other object but destroy their own, leaving the other one
 * alone.
 */
#include "game/hazards/clean_up.h"

namespace barrage::game {

void Destroy::onTriggerEnter(Handle<GameObject> other) {
    if (other->compareTag("Finish")) Objects::destroy(gameObject());
}

void Destroyball::onTriggerEnter(Handle<GameObject> other) {
    if (other->compareTag("Enemy")) Objects::destroy(gameObject());
}

}  // namespace barrage::game
