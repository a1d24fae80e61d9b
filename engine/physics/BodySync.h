#pragma once
// Internal to engine/physics: the world's records of colliders, bodies and wheels, and keeping
// Bullet in step with them: which body each collider belongs to, shapes and compounds, mass and
// inertia, poses into Bullet before a step and out of it after.
#include <memory>
#include <vector>

#include "engine/physics/BulletBridge.h"

namespace tx {
class Component;
class PhysicsWorld;
}  // namespace tx

namespace tx::physics_detail {

class StaticTree;

class BodySync {
 public:
  BodySync(PhysicsWorld& owner, btDiscreteDynamicsWorld& world, StaticTree& statics);
  ~BodySync();  // takes everything out of the Bullet world
  BodySync(const BodySync&) = delete;
  BodySync& operator=(const BodySync&) = delete;

  // In the order they joined (id order).
  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<WheelCollider*> wheels;
  uint64_t nextId = 1;

  // Something joined, left or moved under another parent: attachments are looked at again.
  void topologyChanged() { topologyDirty_ = anyDirty_ = true; }
  // A record was marked dirty: its shape or compound is rebuilt at the next sync.
  void shapesChanged() { anyDirty_ = true; }
  // True when the next sync has work to do.
  bool needsSync() const { return topologyDirty_ || anyDirty_; }

  // Attachments, shapes and compounds up to date. Cheap when nothing changed.
  void sync();
  // Before a step: sync, then the poses (and layers) of transforms moved by hand reach Bullet.
  void syncPoses();
  // After a step: spin clamp, dynamic bodies' poses to their transforms, riding triggers follow.
  void writeBack();

  // Takes the body out of Bullet and empties its compound; rebuilt at the next sync.
  void dismantle(BodyRec& b);
  // Takes the collider's own objects out of Bullet, or its shape out of its body's compound.
  void detach(ColliderRec& c);

  // The Bullet objects that are not static: bodies in the world and colliders riding on bodies with
  // objects of their own (triggers). Rebuilt after joins, leaves and rebuilds.
  const std::vector<btCollisionObject*>& movers();

  void moveBodyTo(BodyRec& b, const Vec3& pos, const Quat& rot, bool teleport);
  void applyGravity(BodyRec& b);
  void applyConstraints(BodyRec& b);

 private:
  BodyRec* findBody(const Component& c) const;
  void syncAttachments();
  void placeObjects(ColliderRec& rec);
  void createObjects(ColliderRec& rec);
  void rebuildBody(BodyRec& b);
  static void massProperties(BodyRec& b);
  void refreshLayers();

  PhysicsWorld& owner_;
  btDiscreteDynamicsWorld& world_;
  StaticTree& statics_;
  bool topologyDirty_ = false;
  uint64_t seenParentChanges_ = ~uint64_t{0};  // Transform::parentChanges() when parents were last compared
  bool anyDirty_ = false;
  std::vector<btCollisionObject*> movers_;
  bool moversDirty_ = true;
};

}  // namespace tx::physics_detail
