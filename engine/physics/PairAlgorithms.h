#pragma once
// Internal to engine/physics: which narrow-phase algorithm a pair of shapes gets. Pairs with a
// trigger get the overlap test (TriggerOverlap) where it handles their shapes; a small box against a
// mesh triangle gets extra contact points; everything else keeps Bullet's default.
#include <memory>
#include <vector>

#include "engine/physics/BulletBridge.h"

namespace tx::physics_detail {

// Installs the choice in a dispatcher; lives as long as the dispatcher.
class PairAlgorithms {
 public:
  PairAlgorithms(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);
  ~PairAlgorithms();
  PairAlgorithms(const PairAlgorithms&) = delete;
  PairAlgorithms& operator=(const PairAlgorithms&) = delete;

  struct CreateFunc;
  struct SmallBoxFunc;

 private:
  std::vector<std::unique_ptr<CreateFunc>> funcs_;
  std::unique_ptr<btConvexPenetrationDepthSolver> depthSolver_;
  std::unique_ptr<SmallBoxFunc> smallBox_;
};

}  // namespace tx::physics_detail
