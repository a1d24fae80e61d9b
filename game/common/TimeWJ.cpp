/*
 * Subtracts successive start-up clock readings to get real frame time.
 */
#include "game/common/TimeWJ.h"

#include "engine/core/Clock.h"

void TimeWJ::onCreate() { lastTime = static_cast<float>(tx::clock().realtimeSinceStartup); }

void TimeWJ::onEnable() { publisher = this; }

void TimeWJ::onFrame() {
  float now = static_cast<float>(tx::clock().realtimeSinceStartup);
  DeltaTime = now - lastTime;
  lastTime = now;
  // Claimed again each frame, so a running instance takes over from one that published last and
  // was then disabled.
  publisher = this;
}

float TimeWJ::RealDeltaTime() {
  if (TimeWJ* p = publisher.get(); p && p->isActiveAndEnabled()) return DeltaTime;
  return tx::clock().unscaledDeltaTime;
}
