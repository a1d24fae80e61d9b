#pragma once
// Internal to engine/physics: the exact ray test for boxes. Bullet's convex cast (GJK) loses flat
// boxes: on a ground box 2 km wide and 1 m thick about one ray in five misses, because at the face
// its separating axis turns into the box and the hit is thrown away as "moving apart".
#include <LinearMath/btVector3.h>

namespace tx::physics_detail {

struct BoxRayHit {
  btScalar fraction = 0;  // along the segment, 0..1
  btVector3 normal;       // unit, in the box's frame
};

// Where the segment from..to, in the box's frame, first enters the box of half extents `inner`
// rounded by `margin` (every point within margin of it: Bullet's box with its collision margin).
// False when it misses, or starts inside or on the surface (a ray does not see a shape it starts in).
bool rayRoundedBox(const btVector3& from, const btVector3& to, const btVector3& inner, btScalar margin,
                   BoxRayHit& hit);

}  // namespace tx::physics_detail
