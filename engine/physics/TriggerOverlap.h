#pragma once
// Internal to engine/physics: the narrow phase of pairs with a trigger on one side. A trigger only
// needs to know whether it overlaps, so boxes, spheres and triangle meshes are tested for overlap
// exactly (separating axes, closest points) instead of Bullet building contact manifolds for them:
// a car's trigger volume sunk deep in a wall's triangles made Bullet run its penetration solver on
// each triangle every step. An overlapping pair leaves one point at zero distance in its manifold,
// which is all the trigger callbacks read. Other shapes (capsules, hulls) keep Bullet's algorithms.
#include "engine/physics/BulletBridge.h"

namespace tx::physics_detail {

// Whether the object stands for a trigger.
bool isTriggerObject(const btCollisionObjectWrapper* w);
// Whether the overlap algorithm handles the pair of shapes: boxes and spheres with each other and
// with triangle meshes.
bool overlapHandles(const btCollisionShape* a, const btCollisionShape* b);
btCollisionAlgorithm* createOverlapAlgorithm(btCollisionAlgorithmConstructionInfo& ci);

// The overlap tests themselves, in the frame of the first shape (exposed for tests).
// Box of half extents `half` at the origin against a triangle.
bool boxOverlapsTriangle(const btVector3& half, const btVector3& a, const btVector3& b, const btVector3& c);
// Box of half extents `half` at the origin against a box of half extents `otherHalf` placed at `other`.
bool boxOverlapsBox(const btVector3& half, const btVector3& otherHalf, const btTransform& other);
// Sphere of `radius` about `centre` against a triangle.
bool sphereOverlapsTriangle(const btVector3& centre, btScalar radius, const btVector3& a, const btVector3& b,
                            const btVector3& c);

}  // namespace tx::physics_detail
