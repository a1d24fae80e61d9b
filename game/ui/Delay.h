#pragma once
#include "engine/core/Component.h"

// Holds its object (and everything under it) back for delayTime seconds of game time after it
// first appears.
class Delay : public tx::Component {
  TX_COMPONENT(Delay)
 public:
  float delayTime = 1.0f;

  void onStart() override;
};
