#pragma once
// Internal to engine/physics: from a collider component to its Bullet shape.
#include "engine/physics/BulletBridge.h"

namespace tx::physics_detail {

// Builds rec.shape for the collider at its object's current scale, with the shape's volume and
// moments per kilogram. A large static or trigger mesh gets rec.pieces instead: one shape per
// spatial piece, each with a bounding tree of its own. Meshes are prepared once per mesh data and
// shared. False when the collider has nothing to offer (logged): no triangles, or a mesh scaled
// to nothing.
bool buildShape(ColliderRec& rec);

}  // namespace tx::physics_detail
