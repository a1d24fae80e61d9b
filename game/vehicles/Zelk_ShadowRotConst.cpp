/*
 * Looks up the topmost object once at start, then overwrites this object's rotation from that
 * root's yaw every frame.
 */
#include "game/vehicles/Zelk_ShadowRotConst.h"

#include "engine/core/SceneObject.h"

void Zelk_ShadowRotConst::onStart() { root = &transform().root()->object(); }

void Zelk_ShadowRotConst::onFrame() {
  if (!root) return;
  transform().setRotation(tx::Quat::euler(90.0f, root->transform().eulerAngles().y, 0.0f));
}
