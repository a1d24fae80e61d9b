#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"

namespace tx {
class Camera;
}

// One fly-over path: from the start pose to the end pose in `timer` seconds.
struct CameraLookSceneAniTran {
  tx::Ref<tx::SceneObject> startpos;
  tx::Ref<tx::SceneObject> endpos;
  float timer = 2.0f;
};

// The fly-over camera of the start sequence: one of its paths, chosen at random, spherically
// interpolated over the path's length.
class CameraLookScene : public tx::Component {
  TX_COMPONENT(CameraLookScene)
 public:
  tx::Ref<tx::Camera> cameraTran;
  std::vector<CameraLookSceneAniTran> clsat;
  CameraLookSceneAniTran current;

  // Picks `current` with the seeded random, puts the camera at its start and flies it to its end.
  tx::Routine LookScene();

  // Where the camera is on `path` at `progress` (0..1, clamped): both poses spherically
  // interpolated. Positions turn about the world origin, as engine vector slerps do, so a path's
  // two ends are best seen from the origin at a moderate angle; the layouts are made that way.
  static tx::Vec3 PathPosition(const CameraLookSceneAniTran& path, float progress);
  static tx::Quat PathRotation(const CameraLookSceneAniTran& path, float progress);
  // Spherical interpolation of two points as vectors from the origin: the direction turns along
  // the great circle, the length goes linearly. t is clamped to 0..1.
  static tx::Vec3 Slerp(const tx::Vec3& a, const tx::Vec3& b, float t);

 private:
  void Place(float progress);
};
