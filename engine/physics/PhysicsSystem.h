#pragma once
#include "engine/core/Engine.h"

namespace tx {

// Steps the physics worlds of the active scene and of the keep-alive scene at every fixed step,
// and drops a scene's world when the scene unloads. Add one to the engine with addSubsystem.
class PhysicsSystem : public Subsystem {
 public:
  SubsystemOrder order() const override { return SubsystemOrder::Physics; }
  void physicsStep(float dt) override;
  void sceneUnloading(Scene& scene) override;
};

}  // namespace tx
