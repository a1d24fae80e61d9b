/*
 * Latches on the player's first entry, then notifies the tutorial panel and the HUD, each only if
 * it exists.
 */
#include "game/race/TriggerFull.h"

#include "game/race/GuideHud.h"
#include "game/race/GuideView.h"
#include "game/vehicles/GuideTriggers.h"

void TriggerFull::onTriggerEnter(tx::Collider& other) {
  if (triggered || !isPlayerCarCollider(other)) return;
  triggered = true;
  if (GuideView* guide = GuideView::Instance.get()) guide->ShowHintForBtnFull();
  if (GuideHud* hud = GuideHud::Instance.get()) hud->InitFullGuideScene();
}
