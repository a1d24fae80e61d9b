#pragma once
#include "engine/core/Component.h"

// Spinning decoration: turns about its own forward axis.
class TestRotation : public tx::Component {
  TX_COMPONENT(TestRotation)
 public:
  int Angle = 2;

  void onFrame() override;
};
