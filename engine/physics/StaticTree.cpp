/*
 * Sorts static collider objects into three bounding-volume trees, for solids, triggers and grid
 * meshes, and keeps the counts that let a ray skip the solids. insert picks the home, and update
 * and remove rely on part.home and part.staticLeaf to find it again. Solids are also counted into
 * ground squares, which must be added and taken away with the same box or the counts drift.
 * Inserting only marks the trees unbalanced; the rebalancing waits for the next query.
 */
#include "engine/physics/StaticTree.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <cmath>

namespace tx::physics_detail {

namespace {
// Leaves in subtrees this small are paired bottom-up when rebalancing (that costs the square).
constexpr int kBottomUpLeaves = 16;
constexpr float kCoverCell = 8.0f;
// A solid covering more squares than this counts as covering every square.
constexpr int64_t kMaxCoverSquares = 4096;

// floor, not truncation, so -0.5 m falls in square -1 and not in 0 together with +0.5 m.
int64_t square(float v) { return static_cast<int64_t>(std::floor(v / kCoverCell)); }
// x fills the upper half and z the lower; the mask stops a negative z from spilling its sign bits
// over x.
int64_t squareKey(int64_t x, int64_t z) { return (x << 32) ^ (z & 0xffffffff); }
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

void StaticTree::cover(const btDbvtVolume& box, int by) {
  const int64_t x0 = square(box.Mins().x()), x1 = square(box.Maxs().x());
  const int64_t z0 = square(box.Mins().z()), z1 = square(box.Maxs().z());
  if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCoverSquares) {
    coverEverywhere_ += by;
    return;
  }
  for (int64_t x = x0; x <= x1; ++x)
    for (int64_t z = z0; z <= z1; ++z) {
      auto it = cover_.try_emplace(squareKey(x, z), 0).first;
      // Zero counts are erased, since covered takes a square's mere presence as cover.
      if ((it->second += by) == 0) cover_.erase(it);
    }
}

bool StaticTree::covered(const btVector3& from, const btVector3& to) const {
  if (coverEverywhere_ > 0) return true;
  if (cover_.empty()) return false;
  const int64_t x0 = square(std::min(from.x(), to.x())), x1 = square(std::max(from.x(), to.x()));
  const int64_t z0 = square(std::min(from.z(), to.z())), z1 = square(std::max(from.z(), to.z()));
  if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMaxCoverSquares) return true;
  // Tests the whole rectangle spanned by the ray, not just the squares under it: it may say yes
  // needlessly, but does not miss a square the ray passes over.
  for (int64_t x = x0; x <= x1; ++x)
    for (int64_t z = z0; z <= z1; ++z)
      if (cover_.count(squareKey(x, z))) return true;
  return false;
}

void StaticTree::insertInto(ObjectPart& part, ObjectPart::Home home) {
  part.home = home;
  part.staticLeaf = treeOf(home).insert(boundsOf(*part.object), part.object.get());
  if (home == ObjectPart::Home::Solids) cover(part.staticLeaf->volume, 1);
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
  const bool solid = part.home == ObjectPart::Home::Solids;
  // Must run before the tree update, which overwrites the leaf's old box.
  if (solid) cover(part.staticLeaf->volume, -1);
  treeOf(part.home).update(part.staticLeaf, bounds);
  if (solid) cover(part.staticLeaf->volume, 1);
}

void StaticTree::remove(ObjectPart& part) {
  if (!part.staticLeaf) return;
  // The tree frees the leaf in the next step, so its box is used first.
  if (part.home == ObjectPart::Home::Solids) cover(part.staticLeaf->volume, -1);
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
