#include "engine/render/TextLabel3D.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace tx {

void TextLabel3D::describe(nlohmann::json& out) const {
  Component::describe(out);
  out["text"] = text;
  out["fontSize"] = fontSize;
  out["color"] = {color.r, color.g, color.b, color.a};
}

float LabelSizeFloor::scaleAt(float distance, float smallestEm, float pixelsPerUnitAtOne,
                              float shortSide) const {
  if (!(minEmPixels > 0.0f) || !(smallestEm > 0.0f) || !(pixelsPerUnitAtOne > 0.0f) || !(distance > 0.0f))
    return 1.0f;
  // The em is smallestEm * pixelsPerUnitAtOne / d pixels; hold it at the floor up to maxDistance.
  float floorPixels = minEmPixels * shortSide / kReferenceShortSide;
  float held = maxDistance > 0.0f ? std::min(distance, maxDistance) : distance;
  return std::max(1.0f, floorPixels * held / (smallestEm * pixelsPerUnitAtOne));
}

}  // namespace tx
