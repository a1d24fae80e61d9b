/*
 * Connects the tutorial markers with a listener stored per scene. A marker entered by the player's
 * car latches itself, looks up the links of its own scene and calls the matching hint; with no
 * scene, slot or links the call is skipped.
 */
#include "game/vehicles/GuideTriggers.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/common/Tag.h"

namespace {

struct GuideLinksSlot : tx::SceneExtension {
  explicit GuideLinksSlot(tx::Scene&) {}
  GuideLinks* links = nullptr;
};

}  // namespace

GuideLinks* GuideLinks::of(const tx::SceneObject& obj) {
  tx::Scene* scene = obj.scene();
  if (!scene) return nullptr;
  auto* slot = scene->findExtension<GuideLinksSlot>();
  return slot ? slot->links : nullptr;
}

void GuideLinks::set(tx::Scene& scene, GuideLinks* links) { scene.extension<GuideLinksSlot>().links = links; }

bool isPlayerCarCollider(const tx::Collider& collider) {
  // Only one car of a race is the player's, and only it is tagged "Player".
  return collider.object().transform().root()->object().compareTag(Tag::Player);
}

void TriggerBrake::onTriggerEnter(tx::Collider& other) {
  if (triggered || !isPlayerCarCollider(other)) return;
  // Latched whether or not links are found, so a marker passed without them stays spent.
  triggered = true;
  if (GuideLinks* guide = GuideLinks::of(object())) guide->ShowHintForBtnBrake();
}

void TriggerDift::onTriggerEnter(tx::Collider& other) {
  if (triggered || !isPlayerCarCollider(other)) return;
  triggered = true;
  if (GuideLinks* guide = GuideLinks::of(object())) guide->ShowHintForDift();
}
