/*
 * Turns a table of particle looks into object templates, one per row, whose builder puts a
 * configured particle system on the object it is handed.
 */
#include "content/effects/Effects.h"

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"

namespace {

// Every row's end colour has alpha 0, so particles fade out instead of popping. Gravity is signed:
// sparks, splinters and cone bits fall at about -9, while fire and smoke drift up on a small
// positive value.
struct EffectLook {
  const char* name;
  float duration, rate;
  int burst;
  float lifetime, speed, size;
  tx::Color from, to;
  float spread, gravity;
  bool additive;
};

// Short one-shot effects: a pool hands them out and hides them again.
const EffectLook kEffects[] = {
    {"Effects/Fire", 0.6f, 90, 12, 0.45f, 3.5f, 0.35f, {1.0f, 0.75f, 0.25f, 1}, {0.9f, 0.15f, 0.0f, 0}, 18, 1.5f, true},
    {"Effects/ContactSparkles", 0.25f, 160, 24, 0.35f, 7.0f, 0.08f, {1.0f, 0.95f, 0.6f, 1}, {1.0f, 0.5f, 0.1f, 0}, 55, -9.0f, true},
    {"Effects/WoodSplinters", 0.2f, 60, 18, 0.9f, 5.0f, 0.12f, {0.55f, 0.38f, 0.2f, 1}, {0.4f, 0.28f, 0.15f, 0}, 70, -9.8f, false},
    {"Effects/TyreSmoke", 0.8f, 40, 6, 1.2f, 1.2f, 0.7f, {0.85f, 0.85f, 0.85f, 0.6f}, {0.9f, 0.9f, 0.9f, 0}, 35, 0.6f, false},
    {"Effects/ConeBurst", 0.2f, 50, 14, 0.7f, 4.5f, 0.15f, {1.0f, 0.45f, 0.1f, 1}, {1.0f, 0.9f, 0.9f, 0}, 60, -9.8f, false},
};

}  // namespace

void registerEffectTemplates() {
  for (const EffectLook& e : kEffects) {
    // The builder keeps its own copy of the row, as it can run long after this loop has ended.
    tx::registerTemplate(e.name, [e](tx::SceneObject& root) {
      auto* ps = root.addComponent<tx::ParticleSystem>();
      ps->duration = e.duration;
      ps->emissionRate = e.rate;
      ps->burstCount = e.burst;
      ps->startLifetime = e.lifetime;
      ps->startSpeed = e.speed;
      ps->startSize = e.size;
      ps->startColor = e.from;
      ps->endColor = e.to;
      ps->spreadDegrees = e.spread;
      ps->gravity = e.gravity;
      ps->additive = e.additive;
      ps->loop = false;
      ps->playOnAwake = true;
    });
  }
}
