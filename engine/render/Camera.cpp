#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace tx {

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  engine().forEachLiveComponent([&](Component& c) {
    if (auto* cam = dynamic_cast<Camera*>(&c); cam && cam->isActiveAndEnabled()) out.push_back(cam);
  });
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* Camera::main() {
  auto all = allCameras();
  for (auto* c : all)
    if (c->object().compareTag("MainCamera")) return c;
  return all.empty() ? nullptr : all.front();
}

}  // namespace tx
