#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Layers.h"

namespace tx {
class SceneObject;
}

// One traffic lane: a closed loop of points, point i beside ranking waypoint i, each facing the way
// the lane is driven. The spawner asks it for points out of the player's sight where a car fits.
class TrafficWaysCotainer : public tx::Component {
  TX_COMPONENT(TrafficWaysCotainer)
 public:
  static constexpr float kViewHalfAngle = 60.0f;  // degrees either side of the camera's forward
  static constexpr float kFreeRadius = 2.0f;      // metres round a point that must hold no car
  static constexpr int kMaxPoints = 5;            // the walk stops once more than this are taken

  std::vector<tx::Ref<tx::SceneObject>> waypoints;
  tx::LayerMask LaScene = 0;  // scenery that blocks the camera's sight
  tx::LayerMask LaCar = 0;    // cars
  std::vector<tx::Ref<tx::SceneObject>> temp;

  // The lane's points from index playerpoint to the last (no wrap) that the camera cannot see (more
  // than 60 degrees off its forward direction, or behind scenery) and where no car stands within
  // 2 m; at most six. The result is `temp`.
  const std::vector<tx::Ref<tx::SceneObject>>& GetPoint(const tx::SceneObject& camera, int playerpoint);
  // True when the camera cannot see `point`.
  bool Hidden(const tx::SceneObject& camera, const tx::SceneObject& point) const;
  // Index of `point` in the lane, or -1.
  int IndexOf(const tx::SceneObject& point) const;
};
