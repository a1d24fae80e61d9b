#pragma once
// Internal to engine/physics: which pairs Bullet looks at, the surface of a contact, and the
// trigger and collision callbacks that follow each step.
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/BulletBridge.h"

namespace tx::physics_detail {

// Which pairs Bullet may look at: never two parts of one body, never two static things, solid
// pairs only with a moving body on one side, and only layers that collide.
bool pairAllowed(const btCollisionObject* a, const btCollisionObject* b);

struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

class TriangleGrid;

// Re-checks the filter every step, so layer changes take effect on pairs already found. Also passes
// by a pair of a moving object and a static mesh of the triangle grid when no triangle of the mesh
// lies near the object's box: Bullet would walk the mesh's tree to find nothing (a car on the road
// is over the ground mesh and beside the wall meshes all race long). The pair's contact points,
// which Bullet would drop as too far, are cleared instead.
struct FilteredDispatcher : btCollisionDispatcher {
  FilteredDispatcher(btCollisionConfiguration* config, const TriangleGrid& grid);
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  // True when one of the two is a grid mesh whose triangles all lie clear of the other's box.
  bool clearOfMesh(const btCollisionObject* a, const btCollisionObject* b) const;

  const TriangleGrid& grid;
};

// Gives new contacts the average of both colliders' materials (Bullet's global contact hook).
void installMaterialCallback();

// The trigger and collision pairs between steps, and the events a step's contacts make of them.
class ContactTracker {
 public:
  // The collider leaves the world: its trigger pairs end (the exits go out at the next step),
  // its collision pairs are forgotten.
  void closePairs(uint64_t colliderId);
  void clear();
  // Reads the step's contact manifolds and delivers trigger exits, trigger enters, then collision
  // enters, each in pair order (lower collider id first).
  void deliver(btCollisionDispatcher& dispatcher);

 private:
  using PairKey = std::pair<uint64_t, uint64_t>;
  struct PairState {
    Ref<Collider> a;  // lower id
    Ref<Collider> b;
  };

  std::map<PairKey, PairState> triggerPairs_;
  std::map<PairKey, PairState> collisionPairs_;
  std::vector<PairState> pendingExits_;
};

}  // namespace tx::physics_detail
