/*
 * Small scale and position animations, each advancing its own timer per frame and setting the
 * transform from it. All run on the clock's frame time except GiftAni, which uses real time.
 */
#include "game/ui/ScaleAni.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "game/common/TimeWJ.h"

void ChangeScale::onFrame() {
  time += tx::clock().deltaTime;
  float c = anic.evaluate(time);
  temp = {c, c, 0};
  transform().setLocalScale(temp);
}

void CoinsJump::onCreate() {
  rect = getComponent<tx::RectTransform>();
  // The rest position is read once, and each frame offsets from it, so hops do not add up.
  pos = transform().localPosition();
}

void CoinsJump::onFrame() {
  timer += tx::clock().deltaTime;
  transform().setLocalPosition({pos.x, pos.y + 20.0f * ac.evaluate(timer), 0});
}

void FontAni::onStart() {
  // Saved before the scale is zeroed, as it is the size to grow back to.
  currentScale = transform().localScale();
  transform().setLocalScale(tx::Vec3::zero());
}

void FontAni::onFrame() {
  if (f >= 1.0f) return;  // fully grown
  f += tx::clock().deltaTime;
  transform().setLocalScale(f >= 1.0f ? currentScale : tx::Vec3::lerp(tx::Vec3::zero(), currentScale, f));
}

void GiftAni::onFrame() {
  float p = pulse.step(TimeWJ::RealDeltaTime(), zq);
  transform().setLocalScale(tx::Vec3::lerp(min, tomax, p));
}

void GiftScale::onFrame() {
  // Tested before the timer advances, so the last evaluation falls just past one second.
  if (timer > 1.0f) return;
  timer += tx::clock().deltaTime;
  float s = ac.evaluate(timer);
  transform().setLocalScale({s, s, s});
}
