#include "game/flow/hit_watch.h"

#include "game/flow/level_cotrol.h"

namespace barrage::game {

void HitWatch::describe(ClassBuilder<HitWatch>&) {}

void HitWatch::onTriggerEnter(Handle<GameObject> other) {
    const std::string& tag = other->tag();
    if (tag != "Enemy" && tag != "boom") return;
    // A scene without a controller records nothing anyway.
    if (!LevelCotrol::instance.isNone()) LevelCotrol::instance->playerHit();
}

}  // namespace barrage::game
