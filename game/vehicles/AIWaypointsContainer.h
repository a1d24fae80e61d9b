#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

// One driving line of a track: the points an opponent's navigator heads for, in driving order.
// A level has several; each opponent picks one at the start.
class AIWaypointsContainer : public tx::Component {
  TX_COMPONENT(AIWaypointsContainer)
 public:
  std::vector<tx::Ref<tx::SceneObject>> waypoints;
  tx::Ref<tx::SceneObject> target;  // set by the race (the player's car); the drivers do not read it
};
