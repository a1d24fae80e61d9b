/*
 * Moves the rectangle each frame once waitTime has passed; posx is 0 until ShowAni reads the
 * screen width.
 */
#include "game/ui/CustomAnimation.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"

void MoveAni::onCreate() {
  if (!rct) rct = getComponent<tx::RectTransform>();
}

void MoveAni::ShowAni() {
  posx = static_cast<float>(tx::Screen::get().width());
  aniTime += waitTime;
  showing = true;
}

void MoveAni::HideAni() {
  showing = false;
  object().setActive(false);
}

void MoveAni::onFrame() {
  timer += tx::clock().deltaTime;
  if (timer <= waitTime || !rct) return;
  // With aniTime 1 and waitTime 0.5, ShowAni makes aniTime 1.5, so span is 1 and p is 0.5 at timer
  // 1.
  float span = aniTime - waitTime;
  float p = span > 0 ? (timer - waitTime) / span : 1.0f;
  rct->transform().setLocalPosition({positionAc.evaluate(p) * posx, 0, 0});
}
