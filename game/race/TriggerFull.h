#pragma once
#include "engine/core/Component.h"

namespace tx {
class Collider;
}

// The tutorial's nitro marker, after the drift marker: the first time the player's car enters it,
// the tutorial panel shows the nitro hint and the HUD's nitro buttons start counting presses.
// Opponents passing it leave it armed; it fires at most once.
class TriggerFull : public tx::Component {
  TX_COMPONENT(TriggerFull)
 public:
  bool triggered = false;

  void onTriggerEnter(tx::Collider& other) override;
};
