#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace tx {

class Canvas;
class RectTransform;

// Base of everything drawn on a canvas (images, texts). A graphic with raycastTarget set takes
// pointer events over its rectangle; with it cleared, touches pass through to what lies below.
class Graphic : public Component {
 public:
  bool raycastTarget = true;

  Color color() const { return color_; }
  void setColor(const Color& c) { color_ = c; }
  // Multiplied into the drawn colour by a selectable's state (pressed, disabled); never changes color().
  Color tint() const { return tint_; }
  void setTint(const Color& c) { tint_ = c; }
  Color drawColor() const {
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
  }

  RectTransform* rectTransform() const;
  Canvas* canvas() const;  // root canvas above this graphic, or null

  // True when the screen point lies on this graphic (its rectangle).
  virtual bool raycast(Vec2 screen) const;

  void describe(nlohmann::json& out) const override;

 private:
  Color color_ = Color::white();
  Color tint_ = Color::white();
};

}  // namespace tx
