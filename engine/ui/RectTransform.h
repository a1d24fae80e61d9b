#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace tx {

class Canvas;
struct Affine2;
Affine2 uiLocalToScreen(const SceneObject& obj);

// A 2D affine map: p -> origin + ax * p.x + ay * p.y.
struct Affine2 {
  Vec2 ax{1, 0};
  Vec2 ay{0, 1};
  Vec2 origin{0, 0};

  Vec2 apply(Vec2 p) const { return origin + ax * p.x + ay * p.y; }
  Affine2 operator*(const Affine2& inner) const {
    return {ax * inner.ax.x + ay * inner.ax.y, ax * inner.ay.x + ay * inner.ay.y, apply(inner.origin)};
  }
  // False when the map collapses (a zero scale): no point maps back.
  bool invert(Vec2 q, Vec2& p) const;
};

// Places a widget inside its parent's rectangle. The anchors are fractions of the parent rectangle;
// the pivot is the fraction of this rectangle that sits at the object's local position.
//   size          = parent size * (anchorMax - anchorMin) + sizeDelta
//   localPosition = parent min + parent size * (anchorMin + (anchorMax - anchorMin) * pivot)
//                   + anchoredPosition
// The anchored position is what the widget keeps: when the parent's rectangle changes (another
// screen, another canvas match) the local position follows. The local position, scale and rotation
// live on the object's Transform; writing the local position there directly (a tween does) moves
// the anchored position with it. Rectangles are in canvas units; world values are screen pixels,
// origin bottom-left, through the parents' positions, scales and rotations and the canvas scale.
class RectTransform : public Component {
  TX_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  Vec2 anchoredPosition() const;
  void setAnchorMin(Vec2 v);
  void setAnchorMax(Vec2 v);
  void setAnchors(Vec2 min, Vec2 max);
  void setPivot(Vec2 v);
  void setSizeDelta(Vec2 v);
  void setAnchoredPosition(Vec2 v);
  // Fill the parent rectangle exactly (anchors 0..1, no size delta, no offset).
  void stretchToParent();
  // The size along an axis (0 x, 1 y) made exactly `size`, anchors kept.
  void setSizeWithCurrentAnchors(int axis, float size);

  // This widget's rectangle in its own units, relative to its pivot.
  Rect rect() const;
  // Own units to screen pixels.
  Affine2 localToScreen() const;
  // Corners on screen: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> worldCorners() const;
  // Bounding box of the corners on screen.
  Rect worldRect() const;
  bool containsScreenPoint(Vec2 screen) const;
  // The screen point in this widget's own units; false when the widget has collapsed to nothing.
  bool screenToLocal(Vec2 screen, Vec2& local) const;

  Canvas* rootCanvas() const;

  void describe(nlohmann::json& out) const override;

 private:
  friend Affine2 uiLocalToScreen(const SceneObject& obj);
  void sync() const;
  Vec2 anchorReference() const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  // Kept in step with the Transform's local position, see sync().
  mutable Vec2 anchoredPosition_{};
  mutable Vec2 writtenLocal_{};
  mutable bool synced_ = false;
};

// Screen-pixel centre of a widget (where a tap on it lands).
Vec2 screenCenter(const RectTransform& rt);

// The screen point in the rectangle's own units; false when it has collapsed.
bool screenPointToLocalPointInRectangle(const RectTransform& rt, Vec2 screen, Vec2& local);

// Screen map of any object of an interface tree, with or without a RectTransform of its own.
Affine2 uiLocalToScreen(const SceneObject& obj);

}  // namespace tx
