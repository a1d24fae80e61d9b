/*
 * Keeps one RaceLinks pointer per scene in a scene extension; the lookup gives null when the
 * object has no scene or the slot is absent or empty.
 */
#include "game/vehicles/RaceLinks.h"

#include "engine/core/Scene.h"

namespace {

struct RaceLinksSlot : tx::SceneExtension {
  explicit RaceLinksSlot(tx::Scene&) {}
  RaceLinks* links = nullptr;
};

}  // namespace

RaceLinks* RaceLinks::of(const tx::SceneObject& obj) {
  tx::Scene* scene = obj.scene();
  if (!scene) return nullptr;
  auto* slot = scene->findExtension<RaceLinksSlot>();
  return slot ? slot->links : nullptr;
}

void RaceLinks::set(tx::Scene& scene, RaceLinks* links) { scene.extension<RaceLinksSlot>().links = links; }
