#pragma once
// Internal to engine/physics: the Bullet side of bodies and colliders. Nothing outside this folder
// includes it.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Vec.h"

namespace tx {
class Collider;
class RigidBody;
class WheelCollider;
}  // namespace tx

namespace tx::physics_detail {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toTx(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toTx(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

struct ColliderRec;
struct BodyRec;

// What a Bullet collision object stands for; its user pointer points here.
struct ObjTag {
  enum class Kind { Static, Trigger, Body };
  Kind kind = Kind::Static;
  ColliderRec* collider = nullptr;  // Static, Trigger
  BodyRec* body = nullptr;          // Body; Trigger when it rides on a body
};

struct ColliderRec {
  Collider* comp = nullptr;
  uint64_t id = 0;
  BodyRec* body = nullptr;  // the body it belongs to, or nullptr when static
  bool dirty = true;        // shape or placement must be rebuilt
  std::unique_ptr<btCollisionShape> shape;
  std::shared_ptr<void> meshKeep;             // mesh data and its bounding tree
  std::unique_ptr<btCollisionObject> object;  // own object when static or a trigger
  ObjTag tag;
  int childIndex = -1;           // place in the body's compound when solid on a body
  const void* parent = nullptr;  // parent transform when attached; a new parent may mean a new body
  // Pose of the collider's object when it was last placed, to notice it moving.
  Vec3 lastPos;
  Quat lastRot;
  Vec3 lastScale{1, 1, 1};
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

}  // namespace tx::physics_detail
