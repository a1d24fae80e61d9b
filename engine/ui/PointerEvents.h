#pragma once
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/math/Vec.h"

namespace tx {

// What every interface event carries. A handler may mark it used; nothing in the engine depends on it.
struct BaseEventData {
  bool used = false;
  void use() { used = true; }
};

// One pointer (a finger, or the mouse) as the event system tracks it between its down and up.
// Positions are screen pixels, origin bottom-left.
struct PointerEventData : BaseEventData {
  int pointerId = 0;
  Vec2 position;
  Vec2 delta;                              // movement since the previous event of this pointer
  Vec2 pressPosition;                      // where the current press began
  Ref<SceneObject> pointerCurrentRaycast;  // topmost raycast target under the pointer
  Ref<SceneObject> pointerEnter;           // object the pointer is over (enter/exit chain end)
  Ref<SceneObject> pointerPress;           // object that took the down (and may take the click)
  Ref<SceneObject> rawPointerPress;        // raycast target hit at the down
  Ref<SceneObject> pointerDrag;            // object receiving the drag
  std::vector<Ref<SceneObject>> hovered;   // every object that got an enter and no exit yet
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;  // a potential-drag handler may turn it off (sliders drag at once)
};

// Components implement these to receive interface events. A handler receives the event when its
// component is enabled and its object active; the event goes to the nearest object, from the hit
// target up through its parents, that has such a handler.
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void onPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void onPointerExit(PointerEventData& e) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void onPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void onPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void onPointerClick(PointerEventData& e) = 0;
};
// Sent at the down to the object that would receive the drag.
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void onInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void onBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void onDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void onEndDrag(PointerEventData& e) = 0;
};
// Sent to the object under the pointer when a drag ends there.
class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  virtual void onDrop(PointerEventData& e) = 0;
};
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void onSelect(BaseEventData& e) = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void onDeselect(BaseEventData& e) = 0;
};
// Sent every frame to the selected object.
class IUpdateSelectedHandler {
 public:
  virtual ~IUpdateSelectedHandler() = default;
  virtual void onUpdateSelected(BaseEventData& e) = 0;
};

}  // namespace tx
