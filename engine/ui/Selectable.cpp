/*
 * Keeps a widget's interaction state and shows it as a tint on its target graphic. Event handlers
 * only flip the flags for pointer down, pointer inside and selection, then call applyState, which
 * derives one state from them and sets the matching colour. Because the state is computed and not
 * stored, the handlers may arrive in any order. The graphic's own colour is never touched.
 */
#include "engine/ui/Selectable.h"

#include <nlohmann/json.hpp>

#include "engine/ui/EventSystem.h"

namespace tx {

namespace {
const char* stateName(Selectable::State s) {
  switch (s) {
    case Selectable::State::Normal:
      return "normal";
    case Selectable::State::Highlighted:
      return "highlighted";
    case Selectable::State::Pressed:
      return "pressed";
    case Selectable::State::Selected:
      return "selected";
    case Selectable::State::Disabled:
      return "disabled";
  }
  return "normal";
}
}  // namespace

void Selectable::setInteractable(bool on) {
  if (on == interactable_) return;
  interactable_ = on;
  // interactable_ is already false here, so any repaint caused by losing the selection shows the
  // disabled colour.
  if (!on && EventSystem::get().selected() == &object()) EventSystem::get().setSelected(nullptr);
  applyState();
}

Selectable::State Selectable::state() const {
  if (!interactable_) return State::Disabled;
  // The order of these tests is the priority. A press whose pointer has slid off the widget falls
  // through to Selected or Normal, and shows as Pressed again if the pointer returns.
  if (pointerDown_ && pointerInside_) return State::Pressed;
  if (hasSelection_) return State::Selected;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

void Selectable::applyState() {
  Graphic* g = targetGraphic.get();
  // With the transition off, the tint last set remains.
  if (!g || !tintTransition) return;
  Color c = colors.normalColor;
  switch (state()) {
    case State::Normal:
      c = colors.normalColor;
      break;
    case State::Highlighted:
      c = colors.highlightedColor;
      break;
    case State::Pressed:
      c = colors.pressedColor;
      break;
    case State::Selected:
      c = colors.selectedColor;
      break;
    case State::Disabled:
      c = colors.disabledColor;
      break;
  }
  float m = colors.colorMultiplier;
  // The clamp keeps a multiplier above 1 from pushing a channel past full: 0.8 at multiplier 2
  // gives 1.
  g->setTint({clamp01(c.r * m), clamp01(c.g * m), clamp01(c.b * m), clamp01(c.a * m)});
}

void Selectable::onCreate() {
  // A target assigned beforehand is kept.
  if (!targetGraphic) targetGraphic = getComponent<Graphic>();
}

void Selectable::onEnable() { applyState(); }

void Selectable::onDisable() {
  // Disabled components get no events through events::execute, so an up, exit or deselect could be
  // missed and leave a flag stuck.
  pointerDown_ = pointerInside_ = hasSelection_ = false;
  applyState();
}

void Selectable::onPointerDown(PointerEventData&) {
  if (isInteractable()) EventSystem::get().setSelected(&object());
  // Recorded even when not interactable; if that changes during the press, the widget shows as
  // Pressed.
  pointerDown_ = true;
  applyState();
}

void Selectable::onPointerUp(PointerEventData&) {
  pointerDown_ = false;
  applyState();
}

void Selectable::onPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  applyState();
}

void Selectable::onPointerExit(PointerEventData&) {
  pointerInside_ = false;
  applyState();
}

void Selectable::onSelect(BaseEventData&) {
  hasSelection_ = true;
  applyState();
}

void Selectable::onDeselect(BaseEventData&) {
  hasSelection_ = false;
  applyState();
}

void Selectable::describe(nlohmann::json& out) const {
  Component::describe(out);
  out["interactable"] = interactable_;
  out["state"] = stateName(state());
}

}  // namespace tx
