#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec.h"

// The tutorial's pointing hand: pulses between its own size and twice that, on real time, so it
// keeps beating while the tutorial holds the game still.
class HandAni : public tx::Component {
  TX_COMPONENT(HandAni)
 public:
  tx::Vec3 target{1, 1, 1};
  bool max = false;  // heading for the large size
  float timer = 0;

  void onFrame() override;
  // One frame of `delta` real seconds.
  void Step(float delta);
};
