#pragma once
// Internal to engine/physics: the static colliders (no body above them) in a bounding-volume tree
// of their own, so queries that skip bodies walk the track and nothing that moves.
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "engine/physics/BulletBridge.h"

namespace tx::physics_detail {

class StaticTree {
 public:
  // A static collider's object, placed; its leaf is kept in part.staticLeaf.
  void insert(ObjectPart& part);
  // The object moved (nothing for an object that is not in the tree).
  void update(ObjectPart& part);
  void remove(ObjectPart& part);

  // Calls visit(object, enter) for each object whose box the segment crosses, enter being the
  // fraction of the segment where it first meets the box.
  template <class Visit>
  void raycast(const btVector3& from, const btVector3& to, Visit&& visit) const;
  // Calls visit(object) for each object whose box overlaps lo..hi.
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

  mutable btDbvt tree_;
  mutable bool unbalanced_ = false;
  mutable btAlignedObjectArray<const btDbvtNode*> stack_;
};

template <class Visit>
void StaticTree::raycast(const btVector3& from, const btVector3& to, Visit&& visit) const {
  if (!tree_.m_root) return;
  rebalance();
  RayLeaves<Visit> leaves(visit, from, to);
  tree_.rayTestInternal(tree_.m_root, from, to, leaves.inverse, leaves.signs, leaves.length,
                        btVector3(0, 0, 0), btVector3(0, 0, 0), stack_, leaves);
}

template <class Visit>
void StaticTree::overlap(const btVector3& lo, const btVector3& hi, Visit&& visit) const {
  if (!tree_.m_root) return;
  rebalance();
  BoxLeaves<Visit> leaves(visit);
  tree_.collideTV(tree_.m_root, btDbvtVolume::FromMM(lo, hi), leaves);
}

}  // namespace tx::physics_detail
