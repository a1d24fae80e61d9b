#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

// A trigger volume before a corner: AI drivers inside it brake towards targetSpeed.
class Zelk_AIBrakeZone : public tx::Component {
  TX_COMPONENT(Zelk_AIBrakeZone)
 public:
  float targetSpeed = 50.0f;  // km/h
};

// Groups a level's brake zones for the editor; nothing reads it while racing.
class Zelk_AIBrakeZonesContainer : public tx::Component {
  TX_COMPONENT(Zelk_AIBrakeZonesContainer)
 public:
  std::vector<tx::Ref<tx::SceneObject>> brakeZones;
};
