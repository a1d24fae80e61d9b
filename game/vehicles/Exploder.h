#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"
#include "engine/physics/PhysicsTypes.h"

namespace tx {
class Collider;
class MeshRenderer;
class RigidBody;
class SceneObject;
}  // namespace tx

// An obstacle that bursts into pieces: its direct children are the pieces, each with a collider. At
// creation every piece gets a feather-light kinematic body and its collider is switched off; the
// obstacle's own collider is the trigger. When a racing car enters (or `explode` is called), the
// pieces come loose, solid and dynamic, pushed away from the point of impact; a pooled effect plays,
// and obstacle and pieces go 3 s later.
class exploder : public tx::Component {
  TX_COMPONENT(exploder)
 public:
  static constexpr float kPieceMass = 0.00001f;  // kg
  static constexpr float kLifeAfterBurst = 3.0f;  // seconds

  tx::Ref<tx::Collider> collider;       // the obstacle's own; found on the object when unset
  tx::Ref<tx::MeshRenderer> render;     // the intact look, when it is not the pieces themselves
  tx::PhysicMaterial physicsMat;        // of the loose pieces
  float debrisForce = 1.0f;             // the push is debrisForce / 50, newtons over one step
  float debrisForceRadius = 3.0f;       // metres
  std::string particleName;             // pooled effect shown at the burst; none when empty
  tx::Vec3 particleEmitterOffset{0.0f, 1.0f, 0.0f};
  std::vector<tx::Ref<tx::RigidBody>> debrisList;
  std::vector<tx::Ref<tx::Collider>> colliders;

  // Bursts the obstacle, the pieces pushed away from colPos.
  void explode(const tx::Vec3& colPos);
  bool exploded() const { return exploded_; }

  void onCreate() override;
  void onTriggerEnter(tx::Collider& other) override;

 private:
  bool exploded_ = false;
};

// A cheap stand-in for an exploder: one trigger and the intact look. Anything that enters it (a car
// of any kind, a loose piece) swaps it for a copy of `exploderObj` in its place, which bursts at once.
class swapToExploder : public tx::Component {
  TX_COMPONENT(swapToExploder)
 public:
  tx::Ref<tx::SceneObject> exploderObj;  // template carrying an exploder

  void onTriggerEnter(tx::Collider& other) override;

 private:
  bool swapped_ = false;
};
