#pragma once
// Bullet's two-tree broadphase, taking colliders that never move straight into its fixed tree.
// Every proxy normally starts in the tree of movers and is carried over to the fixed tree two steps
// after it last moved: for a level of tens of thousands of walls that carry-over is a whole second
// build of the tree, paid in the second step of play. Scenery put here pays for its place once,
// while the level loads; moved later (a teleport), it travels between the trees as any other.
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace barrage {

struct FixedProxyDesc {
    btVector3 aabbMin, aabbMax;
    void* userPtr = nullptr;
    int group = 0, mask = 0;
};

class SceneryBroadphase : public btDbvtBroadphase {
public:
    // As createProxy, into the fixed tree; pairs with what already overlaps it are made at once.
    btBroadphaseProxy* createFixedProxy(const FixedProxyDesc& desc);
    // Many at once, for colliders whose groups and masks never pair them with one another (the
    // scenery of a level): into an empty fixed tree the tree is built in one pass, in time linear
    // in their count (a sort of compact keys aside), instead of growing one leaf at a time from the
    // root. Returns the proxies in the order of `descs`.
    std::vector<btBroadphaseProxy*> createFixedProxies(const std::vector<FixedProxyDesc>& descs);

    // Reads the fixed tree where a mover lies, as its first move will: a tree just built is cold,
    // and for a level of tens of thousands of colliders that first read is most of a step.
    void readFixedTreeAround(const btBroadphaseProxy* mover);

private:
    btDbvtProxy* newFixedProxy(const FixedProxyDesc& desc);
    void pairWithOverlapping(btDbvtProxy* proxy, bool withFixed);
    void buildFixedTree(const std::vector<btDbvtProxy*>& proxies);
};

}  // namespace barrage
