#pragma once
// Internal to engine/physics: Bullet's dynamics world with continuous collision for compound bodies.
// Bullet clamps a fast body's motion by sweeping a sphere along it, but only for convex shapes; every
// body here is a compound, so this world does the same sweep for them.
#include "engine/physics/BulletBridge.h"

namespace tx::physics_detail {

class SweptWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void integrateTransforms(btScalar timeStep) override;

 private:
  struct Clamp {
    btRigidBody* body;
    btVector3 linear;
    btVector3 angular;
  };
  btAlignedObjectArray<Clamp> clamps_;
};

}  // namespace tx::physics_detail
