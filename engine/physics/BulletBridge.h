#pragma once
// Internal to engine/physics: the Bullet side of bodies and colliders. Nothing outside this folder
// includes it.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Vec.h"
#include "engine/physics/Layers.h"

struct btDbvtNode;

namespace tx {
class Collider;
struct CollisionMesh;
class RigidBody;
class WheelCollider;
}  // namespace tx

namespace tx::physics_detail {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toTx(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toTx(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform makeTransform(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

struct ColliderRec;
struct BodyRec;

// What a Bullet collision object stands for; its user pointer points here.
struct ObjTag {
  enum class Kind { Static, Trigger, Body };
  Kind kind = Kind::Static;
  ColliderRec* collider = nullptr;  // Static, Trigger
  BodyRec* body = nullptr;          // Body; Trigger when it rides on a body
  // Layers of the colliders it stands for (all solids of a body together), as of the last sync:
  // read by the pair filter and by queries for every broadphase leaf they meet.
  LayerMask layers = 0;
};

// One Bullet object of a collider that has objects of its own (static, or a trigger).
struct ObjectPart {
  std::unique_ptr<btCollisionObject> object;
  btDbvtNode* staticLeaf = nullptr;  // its leaf in the static tree when static
  // Which of the static tree's parts holds it (see StaticTree).
  enum class Home : uint8_t { None, Solids, Triggers, Grid } home = Home::None;
};

struct ColliderRec {
  Collider* comp = nullptr;
  uint64_t id = 0;
  BodyRec* body = nullptr;  // the body it belongs to, or nullptr when static
  bool dirty = true;        // shape or placement must be rebuilt
  // The shape; or, for a large mesh with objects of its own, the mesh in pieces with a bounding
  // tree and an object each, so that rays and contacts only walk the pieces near them.
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> pieces;
  std::shared_ptr<const CollisionMesh> mesh;  // the mesh data its shapes read, with their trees
  std::vector<ObjectPart> objects;            // own objects when static or a trigger: one per shape or piece
  ObjTag tag;
  LayerMask layer = 0;           // this collider's layer bit, as of the last sync
  int childIndex = -1;           // place in the body's compound when solid on a body
  const void* parent = nullptr;  // parent transform when attached; a new parent may mean a new body
  // Pose of the collider's object when it was last placed, to notice it moving.
  Vec3 lastPos;
  Quat lastRot;
  Vec3 lastScale{1, 1, 1};
  uint64_t seenPose = 0;  // the transform's poseVersion when its pose was last looked at
  // Mass data of the shape (solid colliders on bodies).
  float volume = 0.0f;
  Vec3 unitInertia;  // principal moments per kilogram in the shape's frame
  Vec3 relPos;       // shape centre relative to the body object (world-size, body-rotation frame)
  Quat relRot;
};

struct BodyRec {
  RigidBody* comp = nullptr;
  uint64_t id = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // stands in when the body has no solid collider
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderRec*> solids;    // compound child i is solids[i]
  std::vector<WheelCollider*> wheels;  // in the order they joined
  ObjTag tag;
  bool inWorld = false;
  bool dirty = true;  // compound and mass to rebuild
  Vec3 comOffset;     // centre of mass from the object's origin, in the object's rotation frame
  Vec3 inertia;
  Vec3 lastPos;
  Quat lastRot;
  // Velocities before the step, for the relative velocity of new contacts.
  Vec3 preVel;
  Vec3 preAngVel;
  Vec3 preCom;
};

inline ObjTag* tagOf(const btCollisionObject* o) {
  return o ? static_cast<ObjTag*>(o->getUserPointer()) : nullptr;
}

// The solid collider of a body behind a compound child index.
inline ColliderRec* childOf(const BodyRec& b, int index) {
  // A mesh child reports its triangle, not its place in the compound; a lone child needs no index.
  if (b.solids.size() == 1) return b.solids[0];
  return index >= 0 && index < static_cast<int>(b.solids.size()) ? b.solids[index] : nullptr;
}

// The collider a Bullet object and its child index stand for, or nullptr.
inline ColliderRec* resolve(const btCollisionObject* o, int index) {
  ObjTag* t = tagOf(o);
  if (!t) return nullptr;
  if (t->kind == ObjTag::Kind::Body) return childOf(*t->body, index);
  return t->collider;
}

}  // namespace tx::physics_detail
