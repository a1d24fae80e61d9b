#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"

// The grid camera: three 2-second moves over the grid, placed at the player's slot; activates Go when
// the sweep ends and removes itself. Holds the countdown numbers.
class CameraStartAni : public tx::Component {
  TX_COMPONENT(CameraStartAni)
 public:
  static constexpr float kMoveTime = 2.0f;  // each of the three moves

  tx::Ref<tx::SceneObject> camera;
  tx::Ref<tx::SceneObject> pos0start, pos0end, pos1start, pos1end, pos2start, pos2end;
  std::vector<tx::Ref<tx::SceneObject>> fonts;  // countdown numbers 3, 2, 1
  tx::Ref<tx::SceneObject> Go;

  tx::Routine StartAni();
  // Starts StartAni on this component.
  void CameraAnimation();

  // The pose of a move between two poses at `progress` (0..1, clamped): both linearly
  // interpolated, the rotation normalised along the shorter way.
  static tx::Vec3 MovePosition(const tx::SceneObject& from, const tx::SceneObject& to, float progress);
  static tx::Quat MoveRotation(const tx::SceneObject& from, const tx::SceneObject& to, float progress);
};
