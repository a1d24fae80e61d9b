/*
 * Picks lane points for the spawner: GetPoint walks the lane from the player's index and keeps the
 * points that are out of sight and have no car close by. The result is the member temp, cleared
 * and refilled by each call, so a reference kept from one call changes with the next.
 */
#include "game/vehicles/TrafficWaysCotainer.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

bool TrafficWaysCotainer::Hidden(const tx::SceneObject& camera, const tx::SceneObject& point) const {
  const tx::Vec3 eye = camera.transform().position();
  const tx::Vec3 at = point.transform().position();
  // The angle test comes first because it is cheap and spares the line cast for points well off to
  // the side.
  if (tx::Vec3::angle(camera.transform().forward(), at - eye) > kViewHalfAngle) return true;
  tx::Scene* scene = object().scene();
  if (!scene) return false;
  // Scenery is static: the line need not look at bodies.
  return scene->extension<tx::PhysicsWorld>()
      .linecast(at, eye, LaScene, tx::QueryTriggers::Ignore, tx::QueryBodies::Ignore)
      .has_value();
}

const std::vector<tx::Ref<tx::SceneObject>>& TrafficWaysCotainer::GetPoint(const tx::SceneObject& camera,
                                                                          int playerpoint) {
  temp.clear();
  tx::Scene* scene = object().scene();
  if (!scene) return temp;
  tx::PhysicsWorld& world = scene->extension<tx::PhysicsWorld>();
  // A negative start counts as 0; one past the end leaves the result empty.
  for (int i = std::max(0, playerpoint); i < static_cast<int>(waypoints.size()); ++i) {
    tx::SceneObject* p = waypoints[static_cast<size_t>(i)].get();
    if (!p || !Hidden(camera, *p)) continue;
    if (!world.overlapSphere(p->transform().position(), kFreeRadius, LaCar, tx::QueryTriggers::Ignore).empty())
      continue;
    temp.emplace_back(p);
    // Tested after the point is added, so it is the sixth that ends the walk.
    if (static_cast<int>(temp.size()) > kMaxPoints) break;
  }
  return temp;
}

int TrafficWaysCotainer::IndexOf(const tx::SceneObject& point) const {
  for (size_t i = 0; i < waypoints.size(); ++i)
    if (waypoints[i].get() == &point) return static_cast<int>(i);
  return -1;
}
