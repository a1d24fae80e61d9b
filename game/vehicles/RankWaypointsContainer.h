#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

// The ranking line of a level: waypoints in race order whose forward axes point along the race
// direction. Every car measures its progress, laps and rank against it.
class RankWaypointsContainer : public tx::Component {
  TX_COMPONENT(RankWaypointsContainer)
 public:
  std::vector<tx::Ref<tx::SceneObject>> waypoints;
  tx::Ref<tx::SceneObject> target;   // not read by the drivers
  tx::Ref<tx::SceneObject> barrier;  // roadside barrier template, copied along the line at creation

  // Spacing of the barrier copies for a line of `count` waypoints: every one below 50, every second
  // up to 89, every third from 90 on.
  static int barrierStride(int count);

  void onCreate() override;
};
