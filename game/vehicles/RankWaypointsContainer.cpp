#include "game/vehicles/RankWaypointsContainer.h"

#include "engine/core/Engine.h"

int RankWaypointsContainer::barrierStride(int count) {
  if (count < 50) return 1;
  if (count < 90) return 2;
  return 3;
}

void RankWaypointsContainer::onCreate() {
  if (!barrier) return;
  const int count = static_cast<int>(waypoints.size());
  const int stride = barrierStride(count);
  for (int i = 0; i < count; i += stride) {
    tx::SceneObject* wp = waypoints[i].get();
    if (!wp) continue;
    // The copies hang under the line so they go with the layout.
    tx::engine().instantiate(*barrier, wp->transform().position(), wp->transform().rotation(), &transform());
  }
}
