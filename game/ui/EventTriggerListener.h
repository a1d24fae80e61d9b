#pragma once
#include "engine/ui/EventTrigger.h"
#include "game/ui/PanelBase.h"

namespace detail {
// Takes the pointer callbacks the listener relays. Kept apart because the listener's delegate
// fields share their names with some of the handler methods (onSelect).
class EventTriggerRelay : public tx::EventTrigger {
 public:
  enum class Kind { Click, Down, Enter, Exit, Select, Up, UpdateSelect };

  void onPointerClick(tx::PointerEventData&) override { relay(Kind::Click); }
  void onPointerDown(tx::PointerEventData&) override { relay(Kind::Down); }
  void onPointerEnter(tx::PointerEventData&) override { relay(Kind::Enter); }
  void onPointerExit(tx::PointerEventData&) override { relay(Kind::Exit); }
  void onSelect(tx::BaseEventData&) override { relay(Kind::Select); }
  void onPointerUp(tx::PointerEventData&) override { relay(Kind::Up); }
  void onUpdateSelected(tx::BaseEventData&) override { relay(Kind::UpdateSelect); }

 protected:
  virtual void relay(Kind kind) = 0;
};
}  // namespace detail

// Press, release, hover and select callbacks on any widget (hold-to-act buttons). Each callback
// gets the listener's own object; the trigger's own entries are not run.
class EventTriggerListener : public detail::EventTriggerRelay {
  TX_COMPONENT(EventTriggerListener)
 public:
  VoidDelegate onClick;
  VoidDelegate onDown;
  VoidDelegate onEnter;
  VoidDelegate onExit;
  VoidDelegate onSelect;
  VoidDelegate onUp;
  VoidDelegate onUpdateSelect;

  EventTriggerListener() = default;
  // A copy starts without callbacks: they point into the original's owner.
  EventTriggerListener(const EventTriggerListener& other) : detail::EventTriggerRelay(other) {}

  // The listener already on `go`, or a new one added to it; null (logged) without an object.
  static EventTriggerListener* Get(tx::SceneObject* go);

 protected:
  void relay(Kind kind) override;
};
