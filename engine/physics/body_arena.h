#pragma once
// Rigid bodies side by side in blocks. A step reads every moving body several times over (bounds,
// pairs, solver, integration); made one by one on the heap they lie among the scene's other
// objects, a few cache lines and often a page apart, and at thousands of bodies those misses
// are a good part of the step.
#include <cstddef>
#include <memory>
#include <vector>

#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace barrage {

class BodyArena {
public:
    struct Release {
        BodyArena* arena = nullptr;
        void operator()(btRigidBody* body) const { arena->release(body); }
    };
    using Ptr = std::unique_ptr<btRigidBody, Release>;

    BodyArena() = default;
    BodyArena(const BodyArena&) = delete;
    BodyArena& operator=(const BodyArena&) = delete;

    // The place last given back is used first, so the same run lays bodies out the same way.
    Ptr make(const btRigidBody::btRigidBodyConstructionInfo& info);

private:
    void release(btRigidBody* body);

    static constexpr std::size_t kBodiesPerBlock = 64;
    struct Block {
        alignas(btRigidBody) unsigned char bytes[kBodiesPerBlock][sizeof(btRigidBody)];
    };
    std::vector<std::unique_ptr<Block>> blocks_;
    std::size_t usedInLast_ = kBodiesPerBlock;
    std::vector<void*> free_;
};

}  // namespace barrage
