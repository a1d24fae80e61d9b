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

btDbvt& StaticTree::treeOf(ObjectPart::Home home) const {
  return home == ObjectPart::Home::Grid ? meshes_ : home == ObjectPart::Home::Triggers ? triggers_ : solids_;
}

void StaticTree::insertInto(ObjectPart& part, ObjectPart::Home home) {
  part.home = home;
  part.staticLeaf = treeOf(home).insert(boundsOf(*part.object), part.object.get());
  if (home == ObjectPart::Home::Grid) grid_.add(*part.object);
  unbalanced_ = true;
}

void StaticTree::insert(ObjectPart& part) {
  using Home = ObjectPart::Home;
  const ObjTag* tag = tagOf(part.object.get());
  if (tag && tag->kind == ObjTag::Kind::Trigger)
    insertInto(part, Home::Triggers);
  else
    insertInto(part, TriangleGrid::holds(*part.object) ? Home::Grid : Home::Solids);
}

void StaticTree::update(ObjectPart& part) {
  if (!part.staticLeaf) return;
  if (part.home == ObjectPart::Home::Grid) {
    // A mesh that moves would have the grid rebuilt each time: the tree of solids serves it from now on.
    remove(part);
    insertInto(part, ObjectPart::Home::Solids);
    return;
  }
  btDbvtVolume bounds = boundsOf(*part.object);
  treeOf(part.home).update(part.staticLeaf, bounds);
}

void StaticTree::remove(ObjectPart& part) {
  if (!part.staticLeaf) return;
  treeOf(part.home).remove(part.staticLeaf);
  if (part.home == ObjectPart::Home::Grid) grid_.remove(*part.object);
  part.staticLeaf = nullptr;
  part.home = ObjectPart::Home::None;
}

void StaticTree::rebalance() const {
  if (!unbalanced_) return;
  unbalanced_ = false;
  for (btDbvt* tree : {&solids_, &triggers_, &meshes_}) tree->optimizeTopDown(kBottomUpLeaves);
}

}  // namespace tx::physics_detail
