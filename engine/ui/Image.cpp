/*
 * Turns an image's fill settings into triangles in the unit square and sizes the widget to its
 * sprite. fillTriangles picks a full quad, a partial quad or a radial fan, depending on type and
 * fillMethod. It works in fractions only, so the result doesn't depend on the widget's size or on
 * whether a sprite is set.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/ui/RectTransform.h"

namespace tx {

namespace {

void pushQuad(std::vector<Vec2>& out, float x0, float y0, float x1, float y1) {
  out.insert(out.end(), {{x0, y0}, {x0, y1}, {x1, y1}, {x0, y0}, {x1, y1}, {x1, y0}});
}

// Where a ray from the centre at `angle` meets the border of the unit square.
Vec2 squareBorder(float angle) {
  float dx = std::cos(angle), dy = std::sin(angle);
  // Scales the ray until its longer component reaches 0.5, so angle 0 gives (1, 0.5) and 45
  // degrees gives the corner (1, 1).
  float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
  return {0.5f + dx * t, 0.5f + dy * t};
}

void radialFill(std::vector<Vec2>& out, float amount, int origin, bool clockwise) {
  constexpr float kTwoPi = 2.0f * kPi;
  static constexpr float kStart[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};  // bottom, right, top, left
  // An origin outside 0..3 starts from the bottom.
  float start = kStart[origin >= 0 && origin < 4 ? origin : 0];
  float dir = clockwise ? -1.0f : 1.0f;
  float sweep = amount * kTwoPi;

  // Corners crossed on the way keep the outline on the square's border.
  std::vector<float> offsets;
  for (int k = 0; k < 4; ++k) {
    float corner = 0.25f * kPi + 0.5f * kPi * static_cast<float>(k);
    // fmod keeps the sign of its input, so the next line lifts the offset into (0, 2 pi]. For a
    // clockwise quarter from the bottom, the corner at 225 degrees gets offset 45, inside the
    // sweep of 90, and splits the fan into two triangles.
    float off = std::fmod((corner - start) * dir, kTwoPi);
    if (off <= 0) off += kTwoPi;
    if (off < sweep) offsets.push_back(off);
  }
  std::sort(offsets.begin(), offsets.end());
  offsets.insert(offsets.begin(), 0.0f);
  offsets.push_back(sweep);
  const Vec2 centre{0.5f, 0.5f};
  for (size_t i = 0; i + 1 < offsets.size(); ++i) {
    if (offsets[i + 1] - offsets[i] <= 0) continue;
    out.push_back(centre);
    out.push_back(squareBorder(start + dir * offsets[i]));
    out.push_back(squareBorder(start + dir * offsets[i + 1]));
  }
}

}  // namespace

// NaN fails the comparison and becomes 0.
void Image::setFillAmount(float amount) { fillAmount_ = amount >= 0.0f ? std::min(amount, 1.0f) : 0.0f; }

void Image::setNativeSize() {
  RectTransform* rt = rectTransform();
  if (!sprite_ || !rt) return;
  // With the anchors closed the parent's size drops out, and the size delta alone is the widget's
  // size.
  rt->setAnchorMax(rt->anchorMin());
  rt->setSizeDelta(sprite_->size());
}

std::vector<Vec2> Image::fillTriangles() const {
  std::vector<Vec2> out;
  if (type == Type::Simple) {
    pushQuad(out, 0, 0, 1, 1);
    return out;
  }
  float a = fillAmount_;
  if (a <= 0.0f) return out;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      // Any origin other than Right grows from the left; from the right, 0.25 covers x from 0.75
      // to 1.
      if (fillOrigin == Right)
        pushQuad(out, 1 - a, 0, 1, 1);
      else
        pushQuad(out, 0, 0, a, 1);
      break;
    case FillMethod::Vertical:
      if (fillOrigin == Top)
        pushQuad(out, 0, 1 - a, 1, 1);
      else
        pushQuad(out, 0, 0, 1, a);
      break;
    case FillMethod::Radial360:
      radialFill(out, a, fillOrigin, fillClockwise);
      break;
  }
  return out;
}

void Image::describe(nlohmann::json& out) const {
  Graphic::describe(out);
  out["sprite"] = sprite_ ? sprite_->name : "";
  out["fillAmount"] = fillAmount_;
}

}  // namespace tx
