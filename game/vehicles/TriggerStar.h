#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"

namespace tx {
class Collider;
class SceneObject;
}  // namespace tx

// The close-call marker of a car: its trigger volume reaches a little beyond the car's body, and the
// marker `go` lights while an opponent ("AI") or a wall ("Wall") is inside. The first such collider
// to leave puts it out, even when another is still inside.
class TriggerStar : public tx::Component {
  TX_COMPONENT(TriggerStar)
 public:
  tx::Ref<tx::SceneObject> go;

  // Builds the marker on a car template of body size `size` (width, height, length): a child
  // "TriggerStar" with the volume and this component, and the marker "TriggerStar/Star", hidden.
  // The volume rides on a kinematic body of its own, so what it touches is told to this component
  // alone and not to the car's driver (the car's pickups and brake zones stay its body's).
  static TriggerStar* AttachTo(tx::SceneObject& car, const tx::Vec3& size);

  void onCreate() override;
  void onTriggerEnter(tx::Collider& other) override;
  void onTriggerExit(tx::Collider& other) override;

 private:
  bool Counts(tx::Collider& other) const;
};
