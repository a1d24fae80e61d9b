/*
 * Runs one of two phases per frame: while isRotate is set, the frame returns before any scaling,
 * so turning and pulsing never overlap.
 */
#include "game/ui/BonusAni.h"

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"

void BonusAni::onFrame() {
  float dt = tx::clock().deltaTime;
  tx::Transform& t = transform();
  if (isRotate) {
    t.rotate(tx::Vec3::forward(), rotatespeed * dt, tx::Space::Self);
    rotateTimer += dt;
    if (rotateTimer > rotateTime) {
      isRotate = false;
      rotateTimer = 0;
    }
    return;
  }
  scaleTimer += dt;
  float p = scaleTime > 0 ? scaleTimer / scaleTime : 1.0f;
  float s = add ? tx::lerp(scaleX, scaleD, p) : tx::lerp(scaleD, scaleX, p);
  t.setLocalScale({s, s, s});
  if (scaleTimer <= scaleTime) return;
  scaleTimer = 0;
  bool shrank = !add;
  add = !add;
  if (!shrank) return;
  // With scaleNum at 10, the eleventh full pulse takes it to -1 and starts the next turn.
  if (--scaleNum < 0) {
    isRotate = true;
    rotateTime = static_cast<float>(tx::Random::range(5, 8));
    scaleNum = tx::Random::range(10, 20);
    rotatespeed = -rotatespeed;
  }
}
