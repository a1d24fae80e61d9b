#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vec.h"

namespace tx {
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace tx

// The scene's tween service. Every operation starts one routine on this component and returns at
// once; there is no handle, no cancelling and no chaining (a sequence is several tweens with
// growing waits). Values move linearly with the progress clamped to 0..1, in game time, so the last
// frame writes the end value exactly. A tween whose target is destroyed ends quietly.
class UIAnimation : public tx::Component {
  TX_COMPONENT(UIAnimation)
 public:
  static inline tx::Ref<UIAnimation> Instance;

  // Scale curve and length of the tip pop-up.
  tx::AnimationCurve anic{{0.0f, 0.0f}, {0.25f, 1.15f}, {0.4f, 1.0f}, {0.85f, 1.0f}, {1.0f, 0.0f}};
  float tipTime = 1.5f;

  bool TipShowing() const { return showing; }

  void onCreate() override { Instance = this; }
  // Running tweens end with the object; a tip cut short this way must not block the next one.
  void onDisable() override { showing = false; }

  // After `time` seconds, sets `go` active or inactive.
  void ShowOrHideGameObject(const tx::Ref<tx::SceneObject>& go, float time, bool show);
  // Counts a whole number upward from `from` to `to` in the text. Nothing when they are equal;
  // nothing is written when `from` is above `to`. A wait of exactly 0 is skipped outright.
  void TransFontNum(const tx::Ref<tx::Text>& txt, float from, float to, float time, float waitTime);
  // The font size; the text's object is hidden at the end when `hide` is set.
  void TransFontSize(const tx::Ref<tx::Text>& txt, float from, float to, float time, bool hide);
  void TransfromPosition(const tx::Ref<tx::RectTransform>& rct, tx::Vec3 from, tx::Vec3 to, float time,
                         float waitTime);
  // Also shows the target every frame, and hides it at the end when `hide` is set.
  void TransfromPosition(const tx::Ref<tx::RectTransform>& rct, tx::Vec3 from, tx::Vec3 to, float time,
                         float waitTime, bool hide);
  // All four channels; also shows the image's object every frame.
  void TransfromColor(const tx::Ref<tx::Image>& img, tx::Color from, tx::Color to, float time, float waitTime);
  void TransfromScale(const tx::Ref<tx::RectTransform>& rct, tx::Vec3 from, tx::Vec3 to, float time,
                      float waitTime);
  // Local Euler angles, component by component (no shortest-path wrap). Writes `from` at once.
  void TransfromRatote(tx::Transform* tran, tx::Vec3 from, tx::Vec3 to, float time, float waitTime);
  // Scales the target by `anic` over `tipTime`, then hides it. Ignored while a tip is showing.
  void TipViewAni(const tx::Ref<tx::RectTransform>& rct);

 private:
  struct Tween {
    float wait = 0;
    bool skipZeroWait = false;
    float duration = 0;
    std::function<bool()> alive;
    std::function<void(float)> write;  // progress 0..1, with the operation's per-frame extra
    std::function<void()> end;         // may be empty
    std::function<bool()> more;        // further condition to go on; may be empty
  };
  void start(Tween tween);
  tx::Routine RunTween(Tween tween);
  tx::Routine RunShowOrHide(tx::Ref<tx::SceneObject> go, float time, bool show);
  tx::Routine RunTip(tx::Ref<tx::RectTransform> rct);

  bool showing = false;
};
