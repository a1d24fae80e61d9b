#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"

namespace tx {
class Collider;
class RigidBody;
}  // namespace tx

// A roadside obstacle of one piece (iron drums). It stands as a kinematic trigger; the first racing
// car ("Player" or "AI") to enter knocks it over: it turns solid and dynamic, is pushed away from a
// point between the car and itself, and goes 3 s later. Later cars do not push it again.
class TriggerZhangAi : public tx::Component {
  TX_COMPONENT(TriggerZhangAi)
 public:
  static constexpr float kLifeAfterHit = 3.0f;  // seconds

  tx::Ref<tx::RigidBody> rig;
  tx::Ref<tx::Collider> collider;
  float debrisForce = 0.0f;        // explosion push, newtons over one physics step
  float debrisForceRadius = 0.0f;  // metres
  bool hit = false;

  // Knocks the obstacle over as hit at `p` (unless it was already).
  void Explode(const tx::Vec3& p);

  void onCreate() override;
  void onTriggerEnter(tx::Collider& other) override;
};

// True for a collider of a racing car: tagged "Player" or "AI", on itself or on its body's object.
bool isRacingCarCollider(tx::Collider& collider);
