/*
 * Eases the hand's scale by a fraction equal to the frame's real seconds, so each one-second phase
 * turns back short of its target.
 */
#include "game/race/HandAni.h"

#include "engine/core/SceneObject.h"
#include "game/common/TimeWJ.h"

void HandAni::onFrame() { Step(TimeWJ::RealDeltaTime()); }

void HandAni::Step(float delta) {
  timer += delta;
  tx::Transform& t = transform();
  t.setLocalScale(tx::Vec3::lerp(t.localScale(), target, delta));
  if (timer > 1.0f) {
    max = !max;
    target = max ? tx::Vec3{2, 2, 2} : tx::Vec3{1, 1, 1};
    timer = 0;
  }
}
