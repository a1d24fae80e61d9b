#pragma once
// Internal to engine/physics: Bullet's dynamics world with continuous collision for compound bodies
// (Bullet clamps a fast body's motion by sweeping a sphere along it, but only for convex shapes;
// every body here is a compound, so this world does the same sweep for them), and with the boxes of
// the moving objects alone refreshed each step.
#include <functional>
#include <vector>

#include "engine/physics/BulletBridge.h"

namespace tx::physics_detail {

class SweptWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  // What moves (bodies and the triggers riding on them). Bullet refreshes the box of every active
  // object by walking all of them, the hundreds of static ones included; this world walks the movers
  // only (a static object's box is refreshed when it is moved by hand).
  void setMovers(std::function<const std::vector<btCollisionObject*>&()> movers) { movers_ = std::move(movers); }
  void updateAabbs() override;

 protected:
  void integrateTransforms(btScalar timeStep) override;

 private:
  struct Clamp {
    btRigidBody* body;
    btVector3 linear;
    btVector3 angular;
  };
  btAlignedObjectArray<Clamp> clamps_;
  std::function<const std::vector<btCollisionObject*>&()> movers_;
};

}  // namespace tx::physics_detail
