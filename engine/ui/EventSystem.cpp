/*
 * Collects pointer input and turns it into handler calls once per frame. pointerDown(),
 * pointerMove() and pointerUp() only append to queue_; beginFrame() takes the queue and handle()
 * routes each entry to press(), move() or release() with the record kept for that pointer id.
 * Those three rely on updateHover() to raycast and to send enter and exit. Handlers receive the
 * record's own data by reference, so what they change in it affects the later steps. The selection
 * is a single one, shared by the pointers.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"

namespace tx {

namespace {

SceneObject* parentOf(SceneObject* o) {
  Transform* p = o->transform().parent();
  return p ? &p->object() : nullptr;
}

// An object counts as its own ancestor here, which updateHover() needs when the pointer moves from
// a parent onto its child.
bool isSelfOrAncestor(SceneObject* maybeAncestor, SceneObject* obj) {
  for (SceneObject* o = obj; o; o = parentOf(o))
    if (o == maybeAncestor) return true;
  return false;
}

std::string pointerName(int id) {
  return id == EventSystem::kMousePointer ? std::string("mouse") : "pointer " + std::to_string(id);
}

// Unset pointerUp position: use wherever the pointer was when the release is handled.
constexpr float kLastPosition = -1e30f;

}  // namespace

EventSystem& EventSystem::get() {
  static EventSystem instance;
  return instance;
}

// The instance outlives any one engine, so state left from an earlier one is cleared before
// joining the new one.
void EventSystem::install() {
  clear();
  engine().addSubsystem(this);
}

// Forgets the selection and the pointers silently: no deselect, up or exit handlers run.
// dragThreshold keeps its value.
void EventSystem::clear() {
  queue_.clear();
  pointers_.clear();
  selected_ = nullptr;
  selecting_ = false;
}

void EventSystem::pointerDown(int id, Vec2 screen) { queue_.push_back({Kind::Down, id, screen}); }
void EventSystem::pointerMove(int id, Vec2 screen) { queue_.push_back({Kind::Move, id, screen}); }
void EventSystem::pointerUp(int id, Vec2 screen) { queue_.push_back({Kind::Up, id, screen}); }
void EventSystem::pointerUp(int id) { queue_.push_back({Kind::Up, id, {kLastPosition, kLastPosition}}); }

// The result points into pointers_ and ends with the record; a finger's record is erased in
// beginFrame() once it is up.
const PointerEventData* EventSystem::pointer(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? nullptr : &it->second.data;
}

bool EventSystem::isPointerDown(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.down;
}

std::vector<Graphic*> EventSystem::raycastAll(Vec2 screen) const {
  std::vector<Graphic*> hits;
  auto canvases = Canvas::rootCanvasesInDrawOrder();
  // Both loops run backwards over bottom-first lists, so a canvas with sortingOrder 5 gives its
  // hits before one with 0.
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    auto graphics = (*c)->graphicsInDrawOrder();
    for (auto g = graphics.rbegin(); g != graphics.rend(); ++g)
      if ((*g)->raycastTarget && (*g)->raycast(screen)) hits.push_back(*g);
  }
  return hits;
}

SceneObject* EventSystem::raycast(Vec2 screen) const {
  auto hits = raycastAll(screen);
  return hits.empty() ? nullptr : &hits.front()->object();
}

void EventSystem::setSelected(SceneObject* obj) {
  // Handlers called below may not change the selection themselves. This test comes first, so even
  // asking for the current object is refused meanwhile.
  if (selecting_) {
    Log::error("event system: selection changed while a selection change was being handled; ignored");
    return;
  }
  if (selected_.get() == obj) return;
  selecting_ = true;
  selectData_ = {};
  if (SceneObject* old = selected_.get())
    events::execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.onDeselect(selectData_); });
  // Set between the two calls: onDeselect still sees the old object in selected(), onSelect sees
  // the new one. A null obj just clears it.
  selected_ = obj;
  if (obj) events::execute<ISelectHandler>(obj, [&](ISelectHandler& h) { h.onSelect(selectData_); });
  selecting_ = false;
}

void EventSystem::beginFrame() {
  for (auto& [id, p] : pointers_) p.touched = false;
  std::vector<Pending> work;
  work.swap(queue_);  // input queued by handlers waits for the next frame
  for (const Pending& p : work) handle(p);

  // Widgets may appear or vanish under a pointer that is held still.
  for (auto& [id, p] : pointers_)
    if (p.down && !p.touched) updateHover(p);
  // Erased only after the whole queue is handled, so a finger tapped and lifted within one frame
  // gets its full sequence. The mouse record stays, to carry position and hover between frames.
  std::erase_if(pointers_, [](const auto& kv) { return kv.first != kMousePointer && !kv.second.down; });

  // Runs after the input, so an object selected by this frame's press is already updated in this
  // frame.
  if (SceneObject* sel = selected_.get()) {
    BaseEventData data;
    events::execute<IUpdateSelectedHandler>(sel,
                                            [&](IUpdateSelectedHandler& h) { h.onUpdateSelected(data); });
  }
}

void EventSystem::sceneUnloading(Scene&) {
  // What the pointers held goes with the scene; a finger still down only has its release left.
  for (auto& [id, p] : pointers_) {
    PointerEventData& d = p.data;
    // The down flag is left alone, so the later release passes the check in handle() instead of
    // being logged as one without a press.
    d.pointerPress = d.rawPointerPress = d.pointerDrag = d.pointerEnter = d.pointerCurrentRaycast = nullptr;
    d.hovered.clear();
    d.dragging = d.eligibleForClick = false;
  }
}

void EventSystem::handle(const Pending& e) {
  auto [it, fresh] = pointers_.try_emplace(e.id);
  Pointer& ptr = it->second;
  bool lastPos = e.pos.x == kLastPosition;
  // Starting at the event's own position makes the first delta zero instead of a jump from the
  // default position.
  if (fresh) {
    ptr.data.pointerId = e.id;
    if (!lastPos) ptr.data.position = e.pos;
  }
  ptr.touched = true;
  switch (e.kind) {
    case Kind::Down:
      if (ptr.down) {
        Log::warning("event system: " + pointerName(e.id) +
                     " pressed again before its release; released first");
        release(ptr);
      }
      ptr.data.delta = e.pos - ptr.data.position;
      ptr.data.position = e.pos;
      updateHover(ptr);
      press(ptr);
      break;
    case Kind::Move:
      move(ptr, e.pos);
      break;
    case Kind::Up:
      if (!ptr.down) {
        Log::warning("event system: " + pointerName(e.id) + " released without a press; ignored");
        return;
      }
      // A release somewhere new counts as a move first, so the last stretch reaches the drag
      // handlers and can even begin a drag.
      if (!lastPos && !(e.pos == ptr.data.position)) move(ptr, e.pos);
      release(ptr);
      break;
  }
}

void EventSystem::press(Pointer& ptr) {
  PointerEventData& d = ptr.data;
  d.used = false;
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  d.useDragThreshold = true;
  d.pressPosition = d.position;
  ptr.down = true;
  // The selection is compared by select handler, not by the object hit: pressing a child without
  // such a handler keeps its selected parent, while pressing another selectable clears the old
  // selection before onPointerDown runs.
  SceneObject* hit = d.pointerCurrentRaycast.get();

  // A press that lands on something that cannot take the selection drops it.
  if (events::handlerFor<ISelectHandler>(hit) != selected_.get()) setSelected(nullptr);

  SceneObject* pressed = events::executeHierarchy<IPointerDownHandler>(
      d.pointerCurrentRaycast.get(), [&](IPointerDownHandler& h) { h.onPointerDown(d); });
  // Without a down handler the click handler becomes the pressed object, so release() can still
  // match it and click.
  if (!pressed) pressed = events::handlerFor<IPointerClickHandler>(d.pointerCurrentRaycast.get());
  d.pointerPress = pressed;
  d.rawPointerPress = d.pointerCurrentRaycast;
  d.pointerDrag = events::handlerFor<IDragHandler>(d.pointerCurrentRaycast.get());
  if (SceneObject* drag = d.pointerDrag.get())
    events::execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.onInitializePotentialDrag(d); });
}

void EventSystem::move(Pointer& ptr, Vec2 pos) {
  PointerEventData& d = ptr.data;
  d.delta = pos - d.position;
  d.position = pos;
  if (!ptr.down && d.pointerId != kMousePointer) return;  // a lifted finger is over nothing
  updateHover(ptr);
  if (!ptr.down || d.delta == Vec2{}) return;
  if (!d.pointerDrag.get()) return;
  if (!d.dragging) {
    // Measured from the press, not from the last position, so small steps add up: with threshold
    // 10, moves of 4 pixels in one direction reach 4, 8, then 12, and the third begins the drag.
    // onDrag then gets a delta of 4, not 12.
    bool started = !d.useDragThreshold || (pos - d.pressPosition).length() >= dragThreshold;
    if (!started) return;
    events::execute<IBeginDragHandler>(d.pointerDrag.get(), [&](IBeginDragHandler& h) { h.onBeginDrag(d); });
    d.dragging = true;
  }
  // A drag taken by another object than the pressed one ends that press without a click.
  if (d.pointerPress.get() != d.pointerDrag.get()) {
    // Clearing pointerPress afterwards keeps release() from sending a second up, and later moves
    // find nothing left to end.
    if (SceneObject* p = d.pointerPress.get())
      events::execute<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.onPointerUp(d); });
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
  }
  // Read again because the handlers called above can change pointerDrag.
  if (SceneObject* drag = d.pointerDrag.get())
    events::execute<IDragHandler>(drag, [&](IDragHandler& h) { h.onDrag(d); });
}

void EventSystem::release(Pointer& ptr) {
  PointerEventData& d = ptr.data;
  if (SceneObject* p = d.pointerPress.get())
    events::execute<IPointerUpHandler>(p, [&](IPointerUpHandler& h) { h.onPointerUp(d); });

  // Raycasts again, since onPointerUp may have changed what lies under the pointer; click and drop
  // go by this fresh result.
  updateHover(ptr);
  SceneObject* clickTarget = events::handlerFor<IPointerClickHandler>(d.pointerCurrentRaycast.get());
  SceneObject* pressed = d.pointerPress.get();
  // Both sides are handler objects, so pressing a button's label and releasing over its icon still
  // clicks the button.
  if (d.eligibleForClick && pressed && pressed == clickTarget)
    events::execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.onPointerClick(d); });
  if (d.pointerDrag.get() && d.dragging)
    events::executeHierarchy<IDropHandler>(d.pointerCurrentRaycast.get(),
                                           [&](IDropHandler& h) { h.onDrop(d); });

  d.eligibleForClick = false;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  // dragging and down are reset only after this call, so onEndDrag still sees the drag as running
  // and isPointerDown() as true.
  if (SceneObject* drag = d.pointerDrag.get(); drag && d.dragging)
    events::execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.onEndDrag(d); });
  d.dragging = false;
  d.pointerDrag = nullptr;
  ptr.down = false;
  if (d.pointerId != kMousePointer) exitAll(ptr);
}

void EventSystem::exitAll(Pointer& ptr) {
  PointerEventData& d = ptr.data;
  // The list is moved out first, so handlers see the pointer over nothing and cannot disturb the
  // loop.
  auto hovered = std::move(d.hovered);
  d.hovered.clear();
  d.pointerEnter = nullptr;
  for (auto& r : hovered)
    if (SceneObject* o = r.get())
      events::execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.onPointerExit(d); });
}

void EventSystem::updateHover(Pointer& ptr) {
  PointerEventData& d = ptr.data;
  SceneObject* hit = raycast(d.position);
  d.pointerCurrentRaycast = hit;
  // With the old target gone its parents can no longer be walked, so the exits go by the recorded
  // hovered list instead.
  if (!hit || !d.pointerEnter.get()) {
    exitAll(ptr);
    if (!hit) return;
  }
  SceneObject* old = d.pointerEnter.get();
  if (old == hit) return;

  // Finds the nearest object shared by both chains, which gets neither exit nor enter. Moving from
  // A to its sibling B under P exits A and enters B; P stays hovered.
  SceneObject* common = nullptr;
  for (SceneObject* o = old; o; o = parentOf(o))
    if (isSelfOrAncestor(o, hit)) {
      common = o;
      break;
    }
  for (SceneObject* o = old; o && o != common; o = parentOf(o)) {
    events::execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.onPointerExit(d); });
    std::erase_if(d.hovered, [o](const Ref<SceneObject>& r) { return !r || r.get() == o; });
  }
  d.pointerEnter = hit;
  for (SceneObject* o = hit; o && o != common; o = parentOf(o)) {
    d.hovered.emplace_back(o);
    events::execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& h) { h.onPointerEnter(d); });
  }
}

}  // namespace tx
