/*
 * Passes steps and unloads on to a scene's physics world, skipping scenes that have none.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/physics/PhysicsWorld.h"

namespace tx {

void PhysicsSystem::physicsStep(float dt) {
  Engine& e = engine();
  if (Scene* s = e.activeScene())
    if (auto* w = s->findExtension<PhysicsWorld>()) w->step(dt);
  if (auto* w = e.keepAliveScene().findExtension<PhysicsWorld>()) w->step(dt);
}

void PhysicsSystem::sceneUnloading(Scene& scene) {
  // Active bodies already moved to another non-dormant scene join its world here, keeping their
  // velocities.
  if (auto* w = scene.findExtension<PhysicsWorld>()) w->clear();
}

}  // namespace tx
