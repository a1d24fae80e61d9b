#pragma once
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/math/Vec.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsTypes.h"

namespace tx {

class Collider;
class RigidBody;
class WheelCollider;

// The physics of one scene: its bodies, colliders and wheels, on a Bullet world.
// Reach it with scene.extension<PhysicsWorld>() or PhysicsWorld::active().
class PhysicsWorld : public SceneExtension {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The active scene's world (created on first use); nullptr with no active scene.
  static PhysicsWorld* active();

  Scene& scene() const { return *scene_; }
  Vec3 gravity() const { return gravity_; }
  void setGravity(const Vec3& g);

  // One fixed step: transforms in, wheels, the world step, transforms out, then trigger and
  // collision callbacks.
  void step(float dt);

  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // Queries see the world as the last step left it, plus colliders and bodies that joined since.
  // Each takes a layer mask, whether triggers count, and whether colliders on bodies count
  // (QueryBodies::Ignore: static colliders only, from a tree that holds nothing else).

  // First hit along the ray, or nothing. The direction need not be unit length.
  std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                    LayerMask mask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::Collide,
                                    QueryBodies bodies = QueryBodies::Collide);
  // The same, skipping every collider of one body (a car looking past itself).
  std::optional<RaycastHit> raycastIgnoring(const RigidBody* ignore, const Vec3& origin,
                                            const Vec3& direction, float maxDistance, LayerMask mask,
                                            QueryTriggers triggers,
                                            QueryBodies bodies = QueryBodies::Collide);
  // Every hit along the ray, nearest first, one per collider.
  std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                     LayerMask mask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide,
                                     QueryBodies bodies = QueryBodies::Collide);
  // First hit on the segment from a to b.
  std::optional<RaycastHit> linecast(const Vec3& a, const Vec3& b, LayerMask mask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide,
                                     QueryBodies bodies = QueryBodies::Collide);
  // Colliders touching or inside the sphere, in the order they joined the world.
  std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask mask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide,
                                       QueryBodies bodies = QueryBodies::Collide);

  size_t bodyCount() const;
  size_t colliderCount() const;
  size_t wheelCount() const;

  // Drops everything (the scene is unloading); objects that moved to another scene join its world.
  void clear();

  // Called by the components.
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void colliderChanged(Collider& c);
  void addBody(RigidBody& b);
  void removeBody(RigidBody& b);
  void bodyChanged(RigidBody& b);
  // The body's transform was set through the body: move it in Bullet at once.
  void bodyMoved(RigidBody& b);
  void bodySettingsChanged(RigidBody& b);  // gravity, constraints
  void addWheel(WheelCollider& w);
  void removeWheel(WheelCollider& w);
  // Brings attachments and shapes up to date (queries do this themselves when something joined,
  // left or changed shape; transforms and layers changed by hand reach the world at the next step).
  void sync();

  struct Impl;

 private:
  Scene* scene_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::unique_ptr<Impl> impl_;
};

}  // namespace tx
