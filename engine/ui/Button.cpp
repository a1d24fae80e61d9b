/*
 * Passes a completed click on to the listeners of onClick.
 */
#include "engine/ui/Button.h"

namespace tx {

void Button::onPointerClick(PointerEventData&) {
  if (!isInteractable()) return;
  onClick.invoke();
}

}  // namespace tx
