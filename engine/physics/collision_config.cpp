#include "engine/physics/collision_config.h"

#include <btBulletDynamicsCommon.h>

namespace barrage {

btDefaultCollisionConfiguration& sharedCollisionConfiguration() {
    // Never destroyed: a world alive at exit (a static in a test) still hands manifolds back to it.
    static btDefaultCollisionConfiguration* config = [] {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kCollisionPoolSize;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kCollisionPoolSize;
        return new btDefaultCollisionConfiguration(info);
    }();
    return *config;
}

}  // namespace barrage
