/*
 * Keeps an on/off state and its graphic in step, with clicks going through setIsOn.
 */
#include "engine/ui/Toggle.h"

#include <nlohmann/json.hpp>

namespace tx {

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  // State and graphic change before the event, so a listener that sets the same value again stops
  // at the check above.
  setIsOnWithoutNotify(on);
  onValueChanged.invoke(isOn_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  showGraphic();
}

void Toggle::showGraphic() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::onEnable() {
  Selectable::onEnable();
  showGraphic();
}

void Toggle::onPointerClick(PointerEventData&) {
  if (!isInteractable()) return;
  setIsOn(!isOn_);
}

void Toggle::describe(nlohmann::json& out) const {
  Selectable::describe(out);
  out["isOn"] = isOn_;
}

}  // namespace tx
