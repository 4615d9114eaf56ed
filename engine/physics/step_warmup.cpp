#include "engine/physics/step_warmup.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/collision_config.h"

namespace barrage {

namespace {

// The kinds of touch levels have most: a ball and a box on a box, each sliding, so the solver runs
// with friction.
class WarmupWorld {
public:
    WarmupWorld() {
        world_.setGravity({0, -9.81f, 0});
        world_.addRigidBody(&floor_);
        world_.addRigidBody(&ball_);
        world_.addRigidBody(&box_);
    }
    void step() {
        // Put back each time: left alone they would come to rest and fall asleep, and a world
        // asleep steps through none of the code this is for.
        place(ball_, {-1, 0.49f, 0});
        place(box_, {1, 0.49f, 0});
        world_.stepSimulation(kStep, 0, kStep);
    }

private:
    static constexpr float kStep = 0.02f;
    static void place(btRigidBody& body, const btVector3& at) {
        body.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        body.setInterpolationWorldTransform(body.getWorldTransform());
        body.setLinearVelocity({1, 0, 0});
        body.setAngularVelocity({0, 0, 0});
        body.activate(true);
    }
    static btRigidBody::btRigidBodyConstructionInfo moving(btCollisionShape& shape) {
        btVector3 inertia(0, 0, 0);
        shape.calculateLocalInertia(1, inertia);
        return {1, nullptr, &shape, inertia};
    }

    btDefaultCollisionConfiguration& config_ = sharedCollisionConfiguration();
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btBoxShape floorShape_{{4, 0.5f, 4}};
    btSphereShape ballShape_{0.5f};
    btBoxShape boxShape_{{0.5f, 0.5f, 0.5f}};
    btRigidBody floor_{0, nullptr, &floorShape_};
    btRigidBody ball_{moving(ballShape_)};
    btRigidBody box_{moving(boxShape_)};
};

}  // namespace

void warmPhysicsStep() {
    // Never destroyed, like the configuration whose pools it draws on.
    static WarmupWorld* world = new WarmupWorld;
    world->step();
}

}  // namespace barrage
