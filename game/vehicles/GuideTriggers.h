#pragma once
#include "engine/core/Component.h"

namespace tx {
class Collider;
class Scene;
class SceneObject;
}  // namespace tx

// What the tutorial markers on the track call. The tutorial panel implements it and sets it on its
// scene for as long as it lives (`GuideLinks::set(scene, this)`, cleared before it goes; an unloaded
// scene drops it). Every other race has none, and the markers do nothing there.
class GuideLinks {
 public:
  virtual ~GuideLinks() = default;

  // The player's car reached the brake marker / the drift marker.
  virtual void ShowHintForBtnBrake() {}
  virtual void ShowHintForDift() {}

  // The links of the scene `obj` lives in, or none.
  static GuideLinks* of(const tx::SceneObject& obj);
  static void set(tx::Scene& scene, GuideLinks* links);
};

// True when `collider` belongs to the player's car (its root object is tagged "Player").
bool isPlayerCarCollider(const tx::Collider& collider);

// The brake lesson's marker: the first time the player's car enters it, the tutorial shows the brake
// hint. Opponents passing it leave it armed.
class TriggerBrake : public tx::Component {
  TX_COMPONENT(TriggerBrake)
 public:
  bool triggered = false;

  void onTriggerEnter(tx::Collider& other) override;
};

// The drift lesson's marker, in the same way.
class TriggerDift : public tx::Component {
  TX_COMPONENT(TriggerDift)
 public:
  bool triggered = false;

  void onTriggerEnter(tx::Collider& other) override;
};
