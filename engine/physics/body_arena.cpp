/*
 * Builds rigid bodies by placement new, in freed places first and then along the newest block, and
 * destroys them without freeing memory.
 */
#include "engine/physics/body_arena.h"

#include <new>

namespace barrage {

BodyArena::Ptr BodyArena::make(const btRigidBody::btRigidBodyConstructionInfo& info) {
    void* place;
    if (!free_.empty()) {
        place = free_.back();
        free_.pop_back();
    } else {
        // Also true on the first call, since usedInLast_ starts at kBodiesPerBlock.
        if (usedInLast_ == kBodiesPerBlock) {
            blocks_.push_back(std::make_unique<Block>());
            usedInLast_ = 0;
        }
        place = blocks_.back()->bytes[usedInLast_++];
    }
    return Ptr(new (place) btRigidBody(info), Release{this});
}

void BodyArena::release(btRigidBody* body) {
    body->~btRigidBody();
    free_.push_back(body);
}

}  // namespace barrage
