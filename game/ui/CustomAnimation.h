#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"

namespace tx {
class Image;
class RectTransform;
}  // namespace tx

// Base of scripted show/hide animations (the results banner, the rank pop-up).
class CustomAnimation : public tx::Component {
 public:
  float aniTime = 1.0f;
  float waitTime = 0.0f;

  bool Showing() const { return showing; }
  virtual void ShowAni() = 0;
  virtual void HideAni() = 0;

 protected:
  float timer = 0;
  bool showing = false;
};

// Slides its rectangle across the screen along a curve, after a wait: x = curve(progress) × screen width.
class MoveAni : public CustomAnimation {
  TX_COMPONENT(MoveAni)
 public:
  tx::Ref<tx::RectTransform> rct;
  tx::Ref<tx::Image> img;
  tx::AnimationCurve positionAc = tx::AnimationCurve::easeInOut(0, 1, 1, 0);
  float posx = 0;

  void onCreate() override;
  void onFrame() override;
  // Takes the screen width as the distance; the curve runs over aniTime from the end of the wait.
  void ShowAni() override;
  void HideAni() override;
};
