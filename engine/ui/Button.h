#pragma once
#include "engine/ui/Event.h"
#include "engine/ui/Selectable.h"

namespace tx {

// Runs its click listeners, in the order they were added, when a press and release land on it
// while it is interactable. A non-interactable button still takes the pointer (nothing behind it
// is clicked) but does nothing.
class Button : public Selectable, public IPointerClickHandler {
  TX_COMPONENT(Button)
 public:
  Event<> onClick;

  void onPointerClick(PointerEventData& e) override;
};

}  // namespace tx
