#pragma once
// Internal to engine/physics: rays and overlaps against the Bullet world, or against the static
// tree alone when bodies are not wanted, seen through layers, triggers and an ignored body.
#include <optional>
#include <vector>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsTypes.h"

namespace tx::physics_detail {

class StaticTree;

// What a query sees.
struct QueryFilter {
  LayerMask mask = kDefaultRaycastLayers;
  bool triggers = true;
  bool bodies = true;               // false: static colliders only
  const BodyRec* ignore = nullptr;  // every collider of this body is looked past
};

// Where a query looks: the static tree, and when bodies are wanted the objects that move with
// them (bodies and the triggers riding on them: a few dozen, tried one by one).
struct QuerySpace {
  btCollisionWorld& world;
  const StaticTree& statics;
  const std::vector<btCollisionObject*>& movers;
};

// First hit along the ray within maxDistance; the direction need not be unit length.
std::optional<RaycastHit> firstHit(const QuerySpace& space, const Vec3& origin, const Vec3& direction,
                                   float maxDistance, const QueryFilter& filter);
// Every hit along the ray, nearest first, one per collider (ties in join order).
std::vector<RaycastHit> allHits(const QuerySpace& space, const Vec3& origin, const Vec3& direction,
                                float maxDistance, const QueryFilter& filter);
// Colliders touching or inside the sphere, in join order.
std::vector<Collider*> sphereOverlaps(const QuerySpace& space, const Vec3& center, float radius,
                                      const QueryFilter& filter);

}  // namespace tx::physics_detail
