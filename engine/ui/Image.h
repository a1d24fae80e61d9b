#pragma once
#include <memory>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace tx {

// A sprite (or a plain colour without one) over the widget's rectangle. A Filled image shows only
// part of itself: fillAmount of it, grown from fillOrigin across, up, or round the centre.
class Image : public Graphic {
  TX_COMPONENT(Image)
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // fillOrigin values per method.
  enum OriginHorizontal { Left = 0, Right = 1 };
  enum OriginVertical { Bottom = 0, Top = 1 };
  enum Origin360 { RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3 };

  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void setSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);  // clamped to 0..1

  // Size the widget to the sprite's pixels (anchors closed to a point); nothing without a sprite.
  void setNativeSize();

  // The visible part as triangles (three points each) in the unit square of the rectangle:
  // (0, 0) bottom-left, (1, 1) top-right; the same coordinates map the sprite's area.
  std::vector<Vec2> fillTriangles() const;

  void describe(nlohmann::json& out) const override;

 private:
  std::shared_ptr<Sprite> sprite_;
  float fillAmount_ = 1.0f;
};

}  // namespace tx
