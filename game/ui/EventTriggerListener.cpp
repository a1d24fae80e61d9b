/*
 * Funnels the pointer and selection events into relay, which picks the delegate of that kind and
 * calls it with the listener's object. Kinds without a handler are ignored.
 */
#include "game/ui/EventTriggerListener.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

EventTriggerListener* EventTriggerListener::Get(tx::SceneObject* go) {
  if (!go) {
    tx::Log::error("EventTriggerListener.Get: no object");
    return nullptr;
  }
  // Repeated calls share one listener, so assigning a delegate replaces the handler set earlier.
  if (auto* existing = go->getComponent<EventTriggerListener>()) return existing;
  return go->addComponent<EventTriggerListener>();
}

void EventTriggerListener::relay(Kind kind) {
  const VoidDelegate* d = nullptr;
  switch (kind) {
    case Kind::Click: d = &onClick; break;
    case Kind::Down: d = &onDown; break;
    case Kind::Enter: d = &onEnter; break;
    case Kind::Exit: d = &onExit; break;
    case Kind::Select: d = &onSelect; break;
    case Kind::Up: d = &onUp; break;
    case Kind::UpdateSelect: d = &onUpdateSelect; break;
  }
  if (d && *d) {
    VoidDelegate call = *d;  // the handler may replace itself
    call(&object());
  }
}
