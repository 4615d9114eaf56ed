#include "engine/physics/scenery_broadphase.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace barrage {

namespace {

// Every pair of the new proxy with the leaves it overlaps, as Bullet makes them for a new mover;
// the pair cache applies the group and mask filter.
struct PairsOfNew : btDbvt::ICollide {
    btDbvtBroadphase* broadphase = nullptr;
    btDbvtProxy* proxy = nullptr;
    void Process(const btDbvtNode* leaf) override {
        auto* other = static_cast<btDbvtProxy*>(leaf->data);
        if (other == proxy) return;
        broadphase->m_paircache->addOverlappingPair(proxy, other);
        ++broadphase->m_newpairs;
    }
};

// Nodes are allocated as btDbvt allocates its own, so it frees them as its own.
btDbvtNode* newNode() { return new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode(); }

// 21 bits of each axis, interleaved: leaves close in space get close codes.
std::uint64_t spreadBits(std::uint64_t v) {
    v &= 0x1fffff;
    v = (v | v << 32) & 0x1f00000000ffffULL;
    v = (v | v << 16) & 0x1f0000ff0000ffULL;
    v = (v | v << 8) & 0x100f00f00f00f00fULL;
    v = (v | v << 4) & 0x10c30c30c30c30c3ULL;
    v = (v | v << 2) & 0x1249249249249249ULL;
    return v;
}

std::uint64_t mortonCode(const btVector3& p, const btVector3& lo, const btVector3& scale) {
    auto axis = [&](int i) {
        const btScalar t = (p[i] - lo[i]) * scale[i];
        return static_cast<std::uint64_t>(std::clamp<btScalar>(t, 0, 0x1fffff));
    };
    return spreadBits(axis(0)) | spreadBits(axis(1)) << 1 | spreadBits(axis(2)) << 2;
}

// The bit-reversed position of each index: every prefix of the order is spread over the whole
// list, so a tree grown one leaf at a time stays balanced whatever the layout (a row of walls
// would otherwise grow a chain), and the order is the same on every run.
std::vector<std::size_t> spreadOrder(std::size_t n) {
    unsigned bits = 0;
    while ((std::size_t(1) << bits) < n) ++bits;
    std::vector<std::size_t> order;
    order.reserve(n);
    for (std::size_t i = 0; i < (std::size_t(1) << bits); ++i) {
        std::size_t r = 0;
        for (unsigned b = 0; b < bits; ++b)
            if (i & (std::size_t(1) << b)) r |= std::size_t(1) << (bits - 1 - b);
        if (r < n) order.push_back(r);
    }
    return order;
}

}  // namespace

btDbvtProxy* SceneryBroadphase::newFixedProxy(const FixedProxyDesc& d) {
    auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
        btDbvtProxy(d.aabbMin, d.aabbMax, d.userPtr, d.group, d.mask);
    proxy->m_uniqueId = ++m_gid;
    // The stage past the last is the fixed tree's list, which setAabb and destroyProxy expect a
    // fixed proxy to be on: pushed at its head, as the base class does.
    proxy->stage = STAGECOUNT;
    proxy->links[0] = nullptr;
    proxy->links[1] = m_stageRoots[STAGECOUNT];
    if (m_stageRoots[STAGECOUNT]) m_stageRoots[STAGECOUNT]->links[0] = proxy;
    m_stageRoots[STAGECOUNT] = proxy;
    return proxy;
}

void SceneryBroadphase::pairWithOverlapping(btDbvtProxy* proxy, bool withFixed) {
    if (m_deferedcollide) return;  // collide() finds them
    PairsOfNew pairs;
    pairs.broadphase = this;
    pairs.proxy = proxy;
    const btDbvtVolume& volume = proxy->leaf->volume;
    m_sets[DYNAMIC_SET].collideTV(m_sets[DYNAMIC_SET].m_root, volume, pairs);
    if (withFixed) m_sets[FIXED_SET].collideTV(m_sets[FIXED_SET].m_root, volume, pairs);
}

btBroadphaseProxy* SceneryBroadphase::createFixedProxy(const FixedProxyDesc& desc) {
    btDbvtProxy* proxy = newFixedProxy(desc);
    proxy->leaf = m_sets[FIXED_SET].insert(btDbvtVolume::FromMM(desc.aabbMin, desc.aabbMax), proxy);
    pairWithOverlapping(proxy, true);
    return proxy;
}

std::vector<btBroadphaseProxy*> SceneryBroadphase::createFixedProxies(
    const std::vector<FixedProxyDesc>& descs) {
    std::vector<btBroadphaseProxy*> made(descs.size());
    if (m_sets[FIXED_SET].m_root || descs.size() < 2) {
        // Leaves already there: one at a time, spread out.
        for (std::size_t i : spreadOrder(descs.size())) made[i] = createFixedProxy(descs[i]);
        return made;
    }
    std::vector<btDbvtProxy*> proxies(descs.size());
    for (std::size_t i = 0; i < descs.size(); ++i) made[i] = proxies[i] = newFixedProxy(descs[i]);
    buildFixedTree(proxies);
    // The fixed tree holds only these, which never pair with one another.
    if (m_sets[DYNAMIC_SET].m_root)
        for (btDbvtProxy* p : proxies) pairWithOverlapping(p, false);
    return made;
}

void SceneryBroadphase::readFixedTreeAround(const btBroadphaseProxy* mover) {
    struct Nothing : btDbvt::ICollide {
        void Process(const btDbvtNode*) override {}
    } nothing;
    const auto* proxy = static_cast<const btDbvtProxy*>(mover);
    if (proxy->stage == STAGECOUNT || !proxy->leaf || !m_sets[FIXED_SET].m_root) return;
    m_sets[FIXED_SET].collideTV(m_sets[FIXED_SET].m_root, proxy->leaf->volume, nothing);
}

// Leaves in the order of their centres along a space-filling curve, then joined two by two, level
// by level, up to one root: a balanced tree whose neighbouring leaves lie close together.
void SceneryBroadphase::buildFixedTree(const std::vector<btDbvtProxy*>& proxies) {
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (const btDbvtProxy* p : proxies) {
        const btVector3 c = (p->m_aabbMin + p->m_aabbMax) / 2;
        lo.setMin(c);
        hi.setMax(c);
    }
    btVector3 scale;
    for (int i = 0; i < 3; ++i) scale[i] = hi[i] > lo[i] ? btScalar(0x1fffff) / (hi[i] - lo[i]) : 0;

    std::vector<std::pair<std::uint64_t, std::uint32_t>> order(proxies.size());
    for (std::size_t i = 0; i < proxies.size(); ++i) {
        const btDbvtProxy* p = proxies[i];
        order[i] = {mortonCode((p->m_aabbMin + p->m_aabbMax) / 2, lo, scale), static_cast<std::uint32_t>(i)};
    }
    std::sort(order.begin(), order.end());

    std::vector<btDbvtNode*> level(proxies.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        btDbvtProxy* p = proxies[order[i].second];
        btDbvtNode* leaf = newNode();
        leaf->volume = btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax);
        leaf->childs[1] = nullptr;
        leaf->data = p;
        p->leaf = leaf;
        level[i] = leaf;
    }
    while (level.size() > 1) {
        std::size_t up = 0;
        for (std::size_t i = 0; i < level.size(); i += 2) {
            if (i + 1 == level.size()) {
                level[up++] = level[i];
                break;
            }
            btDbvtNode* node = newNode();
            node->childs[0] = level[i];
            node->childs[1] = level[i + 1];
            level[i]->parent = level[i + 1]->parent = node;
            Merge(level[i]->volume, level[i + 1]->volume, node->volume);
            level[up++] = node;
        }
        level.resize(up);
    }
    level[0]->parent = nullptr;
    m_sets[FIXED_SET].m_root = level[0];
    m_sets[FIXED_SET].m_leaves = static_cast<int>(proxies.size());
}

}  // namespace barrage
