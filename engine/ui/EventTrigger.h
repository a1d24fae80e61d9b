/*
 * Lets code listen to the interface events of one object by adding callbacks instead of writing a
 * component. Each handler passes its event to run(), which invokes the list stored in entries_
 * under the event's type; entry() gives out that same list for adding and removing listeners.
 */
#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/ui/Event.h"
#include "engine/ui/PointerEvents.h"

namespace tx {

// The values index entries_, so they must run from 0 without gaps.
enum class EventTriggerType {
  PointerEnter,
  PointerExit,
  PointerDown,
  PointerUp,
  PointerClick,
  Drag,
  Drop,
  Select,
  Deselect,
  UpdateSelected,
  InitializePotentialDrag,
  BeginDrag,
  EndDrag,
};
// Must match the enumerators above, from PointerEnter at 0 to EndDrag at 12; a type added without
// raising it would index past the array.
inline constexpr int kEventTriggerTypeCount = 13;

// Takes every interface event and runs the listeners of its entry; hold-to-act buttons and game
// listeners build on it by overriding the handlers.
class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IDragHandler,
                     public IDropHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IUpdateSelectedHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IEndDragHandler {
  TX_COMPONENT(EventTrigger)
 public:
  // Listeners get the base type. For Select, Deselect and UpdateSelected EventSystem passes a
  // plain BaseEventData; the others carry a PointerEventData, which a listener must cast to before
  // reading the position.
  Event<BaseEventData&>& entry(EventTriggerType type) { return entries_[static_cast<size_t>(type)]; }

  void onPointerEnter(PointerEventData& e) override { run(EventTriggerType::PointerEnter, e); }
  void onPointerExit(PointerEventData& e) override { run(EventTriggerType::PointerExit, e); }
  void onPointerDown(PointerEventData& e) override { run(EventTriggerType::PointerDown, e); }
  void onPointerUp(PointerEventData& e) override { run(EventTriggerType::PointerUp, e); }
  void onPointerClick(PointerEventData& e) override { run(EventTriggerType::PointerClick, e); }
  void onDrag(PointerEventData& e) override { run(EventTriggerType::Drag, e); }
  void onDrop(PointerEventData& e) override { run(EventTriggerType::Drop, e); }
  void onSelect(BaseEventData& e) override { run(EventTriggerType::Select, e); }
  void onDeselect(BaseEventData& e) override { run(EventTriggerType::Deselect, e); }
  void onUpdateSelected(BaseEventData& e) override { run(EventTriggerType::UpdateSelected, e); }
  void onInitializePotentialDrag(PointerEventData& e) override {
    run(EventTriggerType::InitializePotentialDrag, e);
  }
  void onBeginDrag(PointerEventData& e) override { run(EventTriggerType::BeginDrag, e); }
  void onEndDrag(PointerEventData& e) override { run(EventTriggerType::EndDrag, e); }

 protected:
  // An override replaces the call to this, so it must call run() or the base handler if the
  // entry's listeners are still to fire.
  void run(EventTriggerType type, BaseEventData& e) { entries_[static_cast<size_t>(type)].invoke(e); }

 private:
  // Copying these lists yields empty ones, as Event's copy constructor takes no listeners along.
  std::array<Event<BaseEventData&>, kEventTriggerTypeCount> entries_;
};

}  // namespace tx
