/*
 * Turns a standing obstacle into a loose one on its first hit: the trigger callback filters by
 * tag, and Explode latches hit before changing the body.
 */
#include "game/vehicles/TriggerZhangAi.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/common/Tag.h"

bool isRacingCarCollider(tx::Collider& collider) {
  const tx::SceneObject* o = &collider.object();
  if (o->compareTag("Untagged"))
    if (tx::RigidBody* body = collider.attachedRigidbody()) o = &body->object();
  return o->compareTag(Tag::Player) || o->compareTag(Tag::AI);
}

void TriggerZhangAi::onCreate() {
  rig = getComponent<tx::RigidBody>();
  collider = getComponent<tx::Collider>();
}

void TriggerZhangAi::onTriggerEnter(tx::Collider& other) {
  if (!hit && isRacingCarCollider(other)) Explode(other.transform().position());
}

void TriggerZhangAi::Explode(const tx::Vec3& p) {
  if (hit) return;
  hit = true;
  // The midpoint is lowered by 2 m so that the push also lifts: from x 0 and 4 it lies at x 2, y
  // -2.
  const tx::Vec3 centre = (p + transform().position()) * 0.5f - tx::Vec3::up() * 2.0f;
  if (collider) collider->setIsTrigger(false);
  if (rig) {
    rig->setIsKinematic(false);
    rig->addExplosionForce(debrisForce, centre, debrisForceRadius);
  }
  tx::engine().destroy(&object(), kLifeAfterHit);
}
