/*
 * Widens the vertical field of view for narrow views and gathers enabled cameras from the engine's
 * live components. main() searches the list allCameras() has sorted, so among several tagged
 * cameras the lowest depth wins.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace tx {

float Camera::verticalFieldOfView(float aspect) const {
  float fov = clamp(fieldOfView, 1.0f, 179.0f);
  if (!(referenceAspect > 0.0f) || !(aspect > 0.0f) || aspect >= referenceAspect) return fov;
  // tan(h/2) = aspect * tan(v/2): hold the reference aspect's horizontal half-angle.
  float halfTan = std::tan(fov * kDeg2Rad * 0.5f) * referenceAspect / aspect;
  // With 60 degrees, a 16:9 reference and aspect 1, halfTan is 0.577 * 1.778, about 1.026, which
  // gives roughly 91.5 degrees.
  return std::min(2.0f * std::atan(halfTan) * kRad2Deg, 179.0f);
}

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
