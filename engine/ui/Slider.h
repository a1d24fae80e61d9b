#pragma once
#include "engine/ui/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace tx {

// A value between minValue and maxValue set by pressing or dragging along the track. The fill
// rectangle's anchors and the handle's anchors follow the value. A press on the handle keeps the
// grip offset, so the handle does not jump; a press elsewhere moves the value to the press.
// The track is the handle's parent rectangle, else the fill's parent, else the slider's own.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  TX_COMPONENT(Slider)
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  Event<float> onValueChanged;

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void setMinValue(float v);
  void setMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void setWholeNumbers(bool on);

  float value() const { return value_; }
  // Clamped (and rounded with wholeNumbers); the listeners hear of every change.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float n);

  void onEnable() override;
  void onPointerDown(PointerEventData& e) override;
  void onDrag(PointerEventData& e) override;
  void onInitializePotentialDrag(PointerEventData& e) override;
  void describe(nlohmann::json& out) const override;

 private:
  bool mayDrag() const { return isInteractable(); }
  RectTransform* track() const;
  void dragTo(Vec2 screen);
  void updateVisuals();
  float clampValue(float v) const;
  void set(float v, bool notify);

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
  Vec2 gripOffset_;  // screen pixels from the handle's centre to the press
};

}  // namespace tx
