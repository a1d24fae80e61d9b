#pragma once
// Internal to engine/physics: the static colliders (no body above them) in bounding-volume trees
// of their own, so queries that skip bodies walk the track and nothing that moves. Static meshes
// that stay put are found by rays through the triangle grid, and by overlaps through a tree of
// their own; triggers have a tree of their own, which rays that ignore triggers never walk; the
// rest, and a mesh once it has moved, are in the tree of solids.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <cstdint>
#include <unordered_map>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/TriangleGrid.h"

namespace tx::physics_detail {

class StaticTree {
 public:
  // A static collider's object, placed; its leaf is kept in part.staticLeaf.
  void insert(ObjectPart& part);
  // The object moved (nothing for an object that is not in the tree).
  void update(ObjectPart& part);
  void remove(ObjectPart& part);

  // Calls visit(object, enter) for each object outside the triangle grid (triggers only when asked)
  // whose box the segment crosses, enter being the fraction of the segment where it first meets
  // the box.
  template <class Visit>
  void raycast(const btVector3& from, const btVector3& to, bool triggers, Visit&& visit) const;
  // The triangles of the static meshes in the grid.
  const TriangleGrid& triangles() const { return grid_; }
  // Calls visit(object) for each object (meshes in the grid too) whose box overlaps lo..hi.
  template <class Visit>
  void overlap(const btVector3& lo, const btVector3& hi, Visit&& visit) const;

 private:
  template <class Visit>
  struct RayLeaves : btDbvt::ICollide {
    Visit& visit;
    btVector3 from, inverse;
    unsigned signs[3];
    btScalar length;
    RayLeaves(Visit& v, const btVector3& f, const btVector3& to) : visit(v), from(f) {
      btVector3 dir = (to - from).normalized();
      for (int i = 0; i < 3; ++i) {
        inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        signs[i] = inverse[i] < 0;
      }
      length = dir.dot(to - from);
    }
    void Process(const btDbvtNode* leaf) override {
      btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
      btScalar enter = 0;
      if (btRayAabb2(from, inverse, signs, bounds, enter, 0, length))
        visit(static_cast<btCollisionObject*>(leaf->data), length > 0 ? enter / length : btScalar(0));
    }
  };
  template <class Visit>
  struct BoxLeaves : btDbvt::ICollide {
    Visit& visit;
    explicit BoxLeaves(Visit& v) : visit(v) {}
    void Process(const btDbvtNode* leaf) override { visit(static_cast<btCollisionObject*>(leaf->data)); }
  };
  static btDbvtVolume boundsOf(const btCollisionObject& o);
  // Rebalanced before a query after leaves were inserted: built one insert at a time, it would stay
  // as lopsided as the order the track was loaded in. (Removing a leaf keeps the rest in shape.)
  void rebalance() const;
  btDbvt& treeOf(ObjectPart::Home home) const;
  // Which squares of the ground plane (kCoverCell metres a side) the solids' boxes cover, counted,
  // so a ray over squares no solid covers (a wheel's on open road) skips the walk of their tree.
  void cover(const btDbvtVolume& box, int by);
  bool covered(const btVector3& from, const btVector3& to) const;
  void insertInto(ObjectPart& part, ObjectPart::Home home);

  mutable btDbvt solids_;
  mutable btDbvt triggers_;
  mutable btDbvt meshes_;  // the boxes of the meshes in the grid, for overlaps
  std::unordered_map<int64_t, int> cover_;
  int coverEverywhere_ = 0;  // solids too large to count square by square
  TriangleGrid grid_;
  mutable bool unbalanced_ = false;
  mutable btAlignedObjectArray<const btDbvtNode*> stack_;
};

template <class Visit>
void StaticTree::raycast(const btVector3& from, const btVector3& to, bool triggers, Visit&& visit) const {
  rebalance();
  RayLeaves<Visit> leaves(visit, from, to);
  const bool solids = covered(from, to);
  for (btDbvt* tree : {solids ? &solids_ : nullptr, triggers ? &triggers_ : nullptr})
    if (tree && tree->m_root)
      tree->rayTestInternal(tree->m_root, from, to, leaves.inverse, leaves.signs, leaves.length, btVector3(0, 0, 0),
                            btVector3(0, 0, 0), stack_, leaves);
}

template <class Visit>
void StaticTree::overlap(const btVector3& lo, const btVector3& hi, Visit&& visit) const {
  rebalance();
  BoxLeaves<Visit> leaves(visit);
  for (btDbvt* tree : {&solids_, &triggers_, &meshes_})
    if (tree->m_root) tree->collideTV(tree->m_root, btDbvtVolume::FromMM(lo, hi), leaves);
}

}  // namespace tx::physics_detail
