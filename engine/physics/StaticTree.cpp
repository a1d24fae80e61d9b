#include "engine/physics/StaticTree.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace tx::physics_detail {

namespace {
// Leaves in subtrees this small are paired bottom-up when rebalancing (that costs the square).
constexpr int kBottomUpLeaves = 16;
}  // namespace

btDbvtVolume StaticTree::boundsOf(const btCollisionObject& o) {
  btVector3 lo, hi;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
  // The same slack the broadphase gives, so a ray grazing a face still reaches the shape test.
  btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  return btDbvtVolume::FromMM(lo - slack, hi + slack);
}

void StaticTree::insert(ObjectPart& part) {
  part.staticLeaf = tree_.insert(boundsOf(*part.object), part.object.get());
  unbalanced_ = true;
}

void StaticTree::update(ObjectPart& part) {
  if (!part.staticLeaf) return;
  btDbvtVolume bounds = boundsOf(*part.object);
  tree_.update(part.staticLeaf, bounds);
}

void StaticTree::remove(ObjectPart& part) {
  if (!part.staticLeaf) return;
  tree_.remove(part.staticLeaf);
  part.staticLeaf = nullptr;
}

void StaticTree::rebalance() const {
  if (!unbalanced_) return;
  unbalanced_ = false;
  tree_.optimizeTopDown(kBottomUpLeaves);
}

}  // namespace tx::physics_detail
