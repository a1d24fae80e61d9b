#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vec.h"

namespace tx {

class Collider;
class RigidBody;
class SceneObject;

// How addForce and friends read their vector.
enum class ForceMode {
  Force,           // newtons, spread over the physics step (mass-dependent)
  Acceleration,    // m/s², spread over the step (mass-independent)
  Impulse,         // newton-seconds, at once (mass-dependent)
  VelocityChange,  // m/s, at once (mass-independent)
};

// Whether queries see trigger colliders.
enum class QueryTriggers { Ignore, Collide };

// Whether queries see colliders on bodies (dynamic or kinematic). Ignore leaves the static
// colliders only, the track and not what drives on it, and never visits a body at all: the
// cheap way to find the ground.
enum class QueryBodies { Ignore, Collide };

// Surface properties of a collider. Two touching colliders use the average of each value.
struct PhysicMaterial {
  static constexpr float kDefaultFriction = 0.6f;
  float dynamicFriction = kDefaultFriction;
  float staticFriction = kDefaultFriction;
  float bounciness = 0.0f;  // 0 keeps nothing of the approach speed, 1 keeps it all
};

struct ContactPoint {
  Vec3 point;
  Vec3 normal;  // points away from the other collider, towards the one receiving the callback
};

// What onCollisionEnter receives. Valid for the duration of the call.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  RigidBody* rigidbody = nullptr;  // the other collider's body, or nullptr for a static collider
  // Velocity of the other minus velocity of the receiver at the first contact, taken before the
  // step that resolved the impact.
  Vec3 relativeVelocity;
  std::vector<ContactPoint> contacts;

  SceneObject& object() const;  // the other collider's object
};

struct RaycastHit {
  Vec3 point;
  Vec3 normal;  // faces the ray's origin
  float distance = 0.0f;
  Ref<Collider> collider;
  Ref<RigidBody> rigidbody;
};

// Bits of RigidBody::constraints(). Values as a common game engine numbers them.
namespace RigidbodyConstraints {
inline constexpr unsigned None = 0;
inline constexpr unsigned FreezePositionX = 2;
inline constexpr unsigned FreezePositionY = 4;
inline constexpr unsigned FreezePositionZ = 8;
inline constexpr unsigned FreezeRotationX = 16;
inline constexpr unsigned FreezeRotationY = 32;
inline constexpr unsigned FreezeRotationZ = 64;
inline constexpr unsigned FreezePosition = 14;
inline constexpr unsigned FreezeRotation = 112;
inline constexpr unsigned FreezeAll = 126;
}  // namespace RigidbodyConstraints

}  // namespace tx
