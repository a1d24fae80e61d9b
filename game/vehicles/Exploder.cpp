/*
 * Breakable obstacles. Creation turns every child that has a collider into a dormant body and
 * stores body and collider at the same index of two lists; the burst walks those lists once,
 * guarded by exploded_, whether it starts from the obstacle's own trigger or from a direct call.
 * swapToExploder instantiates a template in its own place and calls explode on the copy straight
 * away, so it relies on the copy's lists being filled by the time instantiate returns.
 */
#include "game/vehicles/Exploder.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "game/shell/PoolManager.h"
#include "game/vehicles/TriggerZhangAi.h"

void exploder::onCreate() {
  if (!collider) collider = getComponent<tx::Collider>();
  // Pieces and their colliders are paired by their place in the two lists: a child without a
  // collider is a broken template, left standing rather than mispaired.
  std::vector<tx::SceneObject*> pieces;
  for (int i = 0; i < transform().childCount(); ++i) pieces.push_back(&transform().child(i)->object());
  for (tx::SceneObject* piece : pieces) {
    auto* c = piece->getComponent<tx::Collider>();
    if (!c) {
      tx::Log::error("exploder '" + object().name + "': piece '" + piece->name + "' has no collider");
      continue;
    }
    auto* body = piece->getComponent<tx::RigidBody>();
    if (!body) body = piece->addComponent<tx::RigidBody>();
    body->setMass(kPieceMass);
    body->setIsKinematic(true);
    debrisList.emplace_back(body);
    c->setMaterial(physicsMat);
    c->setEnabled(false);
    colliders.emplace_back(c);
  }
}

void exploder::onTriggerEnter(tx::Collider& other) {
  if (exploded_ || !isRacingCarCollider(other)) return;
  // The impact point is the midpoint of the two transforms, not a true contact: a car at x = 4 and
  // an obstacle at x = 0 give x = 2.
  explode((other.transform().position() + transform().position()) * 0.5f);
}

void exploder::explode(const tx::Vec3& colPos) {
  if (exploded_) return;
  exploded_ = true;
  if (collider) collider->setEnabled(false);
  // k-- tests the old value before it decrements, so the unsigned index ends at 0 without wrapping
  // and an empty list makes no pass.
  for (size_t k = debrisList.size(); k-- > 0;) {
    tx::RigidBody* body = debrisList[k].get();
    if (!body) continue;
    body->transform().setParent(nullptr, true);
    // A kinematic body ignores forces, so this has to come before the push.
    body->setIsKinematic(false);
    body->addExplosionForce(debrisForce / 50.0f, colPos, debrisForceRadius);
    if (k < colliders.size() && colliders[k]) colliders[k]->setEnabled(true);
    // The piece is no longer a child of the obstacle, so destroying the obstacle would not take it
    // along.
    tx::engine().destroy(&body->object(), kLifeAfterBurst);
  }
  if (!particleName.empty())
    if (tx::SceneObject* fx = PoolManager::Instance()->GetObject(particleName))
      fx->transform().setPosition(transform().position() + particleEmitterOffset);
  if (render) render->setEnabled(false);
  tx::engine().destroy(&object(), kLifeAfterBurst);
}

void swapToExploder::onTriggerEnter(tx::Collider& other) {
  if (swapped_) return;
  // Set before the copy is made, so a further entry makes no second copy.
  swapped_ = true;
  if (!exploderObj) {
    tx::Log::error("swapToExploder '" + object().name + "' has no exploder template");
    tx::engine().destroy(&object());
    return;
  }
  const tx::Vec3 at = transform().position();
  tx::SceneObject* copy = tx::engine().instantiate(*exploderObj, at, transform().rotation());
  if (auto* e = copy->getComponent<exploder>())
    e->explode((other.transform().position() + at) * 0.5f);
  else
    tx::Log::error("swapToExploder '" + object().name + "': template '" + exploderObj->name + "' has no exploder");
  tx::engine().destroy(&object());
}
