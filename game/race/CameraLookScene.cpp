/*
 * Flies a camera along one randomly chosen path. LookScene copies the path into current, then
 * places the camera once per frame by the share of the path's time that has passed; Place gets the
 * pose from PathPosition and PathRotation, which need both end objects.
 */
#include "game/race/CameraLookScene.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace {

// Summed frame times land a hair short of a round length; this much short still counts as there.
constexpr float kTimeSlack = 1e-4f;

}  // namespace

// From (2,0,0) to (0,0,4) at t 0.5 the length is 3 and the turn 45 of 90 degrees, giving about
// (2.12, 0, 2.12).
tx::Vec3 CameraLookScene::Slerp(const tx::Vec3& a, const tx::Vec3& b, float t) {
  t = tx::clamp01(t);
  const float la = a.length(), lb = b.length();
  // A point at the origin has no direction to turn from, so the blend is a straight line.
  if (la < 1e-6f || lb < 1e-6f) return tx::Vec3::lerp(a, b, t);
  const tx::Vec3 da = a / la, db = b / lb;
  const float length = la + (lb - la) * t;
  // Rounding can push the product just past 1, where acos gives NaN. Above 0.9999, under about 0.8
  // degrees, the perpendicular part is too small to normalise well.
  const float dot = tx::clamp(da.dot(db), -1.0f, 1.0f);
  if (dot > 0.9999f) return tx::Vec3::lerp(da, db, t).normalized() * length;
  // The direction a turns towards b; for opposite points any perpendicular will do.
  tx::Vec3 towards = db - da * dot;
  // The helper axis must not be nearly parallel to da, or the cross product would vanish too;
  // hence right instead of up for a steep da.
  if (towards.sqrLength() < 1e-12f) {
    towards = da.cross(std::fabs(da.y) < 0.9f ? tx::Vec3::up() : tx::Vec3::right());
  }
  towards = towards.normalized();
  const float angle = std::acos(dot) * t;
  return (da * std::cos(angle) + towards * std::sin(angle)) * length;
}

tx::Vec3 CameraLookScene::PathPosition(const CameraLookSceneAniTran& path, float progress) {
  if (!path.startpos || !path.endpos) return {};
  return Slerp(path.startpos->transform().position(), path.endpos->transform().position(), progress);
}

tx::Quat CameraLookScene::PathRotation(const CameraLookSceneAniTran& path, float progress) {
  if (!path.startpos || !path.endpos) return {};
  return tx::Quat::slerp(path.startpos->transform().rotation(), path.endpos->transform().rotation(),
                         progress);
}

void CameraLookScene::Place(float progress) {
  if (!cameraTran) return;
  tx::Transform& t = cameraTran->transform();
  t.setPosition(PathPosition(current, progress));
  t.setRotation(PathRotation(current, progress));
}

tx::Routine CameraLookScene::LookScene() {
  if (clsat.empty() || !cameraTran) {
    tx::Log::error("CameraLookScene '" + object().name + "': no fly-over path or no camera");
    co_return;
  }
  current = clsat[static_cast<size_t>(tx::Random::range(0, static_cast<int>(clsat.size())))];
  if (!current.startpos || !current.endpos) {
    tx::Log::error("CameraLookScene '" + object().name + "': the chosen path lacks its start or end pose");
    co_return;
  }
  float t = 0.0f;
  Place(0.0f);
  const float length = current.timer;
  // The pose follows the wait: with a timer of 2 and frames of 0.5 seconds the camera stands at 0,
  // then 0.25, 0.5, 0.75 and 1. A timer of 0 skips the loop and leaves it at the start, and the
  // division is never reached.
  while (t + kTimeSlack < length) {
    t += tx::clock().deltaTime;
    co_await tx::nextFrame();
    // The last frame puts the camera exactly at the end.
    Place(t + kTimeSlack >= length ? 1.0f : t / length);
  }
}
