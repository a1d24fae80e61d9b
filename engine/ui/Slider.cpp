/*
 * Turns pointer presses and drags into a bounded value and keeps the fill and handle rectangles in
 * step with it. A press or drag reaches dragTo, which converts the screen point to a fraction of
 * the track and passes it to setNormalizedValue. Every write of the value, by pointer or setter,
 * ends in set, which clamps it, redraws and then tells the listeners.
 */
#include "engine/ui/Slider.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/ui/Image.h"

namespace tx {

namespace {
bool horizontal(Slider::Direction d) {
  return d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft;
}
bool reversed(Slider::Direction d) {
  return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}
}  // namespace

float Slider::clampValue(float v) const {
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  // NaN keeps the current value; once stored it would differ even from itself, so each later
  // comparison in set would report a change.
  if (std::isnan(v)) return value_;
  v = clamp(v, lo, hi);
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::set(float v, bool notify) {
  v = clampValue(v);
  bool changed = v != value_;
  value_ = v;
  // Redrawn even for an equal value, because the range setters pass through here: widening 0..1 to
  // 0..2 leaves a value of 1 alone but moves it from the end to the middle.
  updateVisuals();
  if (changed && notify) onValueChanged.invoke(value_);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

void Slider::setMinValue(float v) {
  minValue_ = v;
  set(value_, true);
}

void Slider::setMaxValue(float v) {
  maxValue_ = v;
  set(value_, true);
}

void Slider::setWholeNumbers(bool on) {
  wholeNumbers_ = on;
  set(value_, true);
}

float Slider::normalizedValue() const {
  if (std::fabs(maxValue_ - minValue_) < 1e-12f) return 0.0f;
  return inverseLerp(minValue_, maxValue_, value_);
}

void Slider::setNormalizedValue(float n) { setValue(lerpUnclamped(minValue_, maxValue_, clamp01(n))); }

RectTransform* Slider::track() const {
  if (RectTransform* h = handleRect.get())
    if (Transform* p = h->transform().parent())
      if (RectTransform* rt = p->object().getComponent<RectTransform>()) return rt;
  if (RectTransform* f = fillRect.get())
    if (Transform* p = f->transform().parent())
      if (RectTransform* rt = p->object().getComponent<RectTransform>()) return rt;
  return getComponent<RectTransform>();
}

void Slider::dragTo(Vec2 screen) {
  RectTransform* t = track();
  if (!t) return;
  Vec2 local;
  if (!t->screenToLocal(screen - gripOffset_, local)) return;
  Rect r = t->rect();
  // On a 200 wide track, a point 50 from the left edge gives 0.25; RightToLeft turns that into
  // 0.75, which is 7.5 in a range of 0..10.
  float along = horizontal(direction) ? (r.width > 0 ? (local.x - r.x) / r.width : 0.0f)
                                      : (r.height > 0 ? (local.y - r.y) / r.height : 0.0f);
  along = clamp01(along);
  setNormalizedValue(reversed(direction) ? 1.0f - along : along);
}

void Slider::updateVisuals() {
  int axis = horizontal(direction) ? 0 : 1;
  float n = normalizedValue();
  if (RectTransform* f = fillRect.get()) {
    Vec2 amin{0, 0}, amax{1, 1};
    Image* img = f->getComponent<Image>();
    // A filled image keeps its full rectangle and shows the value by its fill amount; other fills
    // are resized through their anchors, from 0.7 to 1 for 0.3 reversed.
    if (img && img->type == Image::Type::Filled) {
      img->setFillAmount(n);
    } else if (reversed(direction)) {
      (axis == 0 ? amin.x : amin.y) = 1.0f - n;
    } else {
      (axis == 0 ? amax.x : amax.y) = n;
    }
    f->setAnchors(amin, amax);
  }
  if (RectTransform* h = handleRect.get()) {
    Vec2 amin{0, 0}, amax{1, 1};
    float at = reversed(direction) ? 1.0f - n : n;
    (axis == 0 ? amin.x : amin.y) = at;
    (axis == 0 ? amax.x : amax.y) = at;
    h->setAnchors(amin, amax);
  }
}

void Slider::onEnable() {
  Selectable::onEnable();
  updateVisuals();
}

void Slider::onPointerDown(PointerEventData& e) {
  Selectable::onPointerDown(e);
  if (!mayDrag()) return;
  // Cleared first, so that a press beside the handle is not shifted by the grip of an earlier
  // drag.
  gripOffset_ = {};
  RectTransform* h = handleRect.get();
  if (h && h->object().activeInHierarchy() && h->containsScreenPoint(e.position))
    gripOffset_ = e.position - screenCenter(*h);
  else
    dragTo(e.position);
}

void Slider::onDrag(PointerEventData& e) {
  if (mayDrag()) dragTo(e.position);
}

void Slider::onInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::describe(nlohmann::json& out) const {
  Selectable::describe(out);
  out["value"] = value_;
  out["minValue"] = minValue_;
  out["maxValue"] = maxValue_;
}

}  // namespace tx
