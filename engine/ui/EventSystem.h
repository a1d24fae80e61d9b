#pragma once
#include <map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/PointerEvents.h"

namespace tx {

class Graphic;

// Turns pointer input into interface events. The app (mouse, touches) and the automation script
// feed it; the queued input is handled at the start of the next frame, in the order it came:
//   down  -> enter/exit, deselect if the press lands elsewhere, down (bubbling), potential drag
//   move  -> enter/exit; while pressed, begin drag past the threshold, then drag with the delta
//   up    -> up to the pressed object, click when the release is over that same object,
//            drop and end drag; a finger (any id but kMousePointer) then leaves everything it was over
// Targets are found by raycasting the graphics of the root canvases, topmost first; an event goes
// to the nearest object from the hit target upwards that handles it. Enter and exit go to every
// object between the old and the new target and their common parent.
class EventSystem : public Subsystem {
 public:
  SubsystemOrder order() const override { return SubsystemOrder::PointerEvents; }
  static constexpr int kMousePointer = -1;

  static EventSystem& get();
  // Fresh state, and part of the running engine's frame (call once per engine).
  void install();
  void clear();

  void pointerDown(int pointerId, Vec2 screen);
  void pointerMove(int pointerId, Vec2 screen);
  void pointerUp(int pointerId, Vec2 screen);
  void pointerUp(int pointerId);  // where it last was

  // Pixels a press must travel before it becomes a drag.
  float dragThreshold = 10.0f;

  // Raycast targets under a screen point, topmost first.
  std::vector<Graphic*> raycastAll(Vec2 screen) const;
  SceneObject* raycast(Vec2 screen) const;

  SceneObject* selected() const { return selected_.get(); }
  void setSelected(SceneObject* obj);

  // The tracked state of a pointer, or null when it is not known.
  const PointerEventData* pointer(int pointerId) const;
  bool isPointerDown(int pointerId) const;

  void beginFrame() override;
  void sceneUnloading(Scene& scene) override;

 private:
  enum class Kind { Down, Move, Up };
  struct Pending {
    Kind kind;
    int id;
    Vec2 pos;
  };
  struct Pointer {
    PointerEventData data;
    bool down = false;
    bool touched = false;  // had input this frame
  };

  void handle(const Pending& p);
  void press(Pointer& ptr);
  void move(Pointer& ptr, Vec2 pos);
  void release(Pointer& ptr);
  void updateHover(Pointer& ptr);
  void exitAll(Pointer& ptr);

  std::vector<Pending> queue_;
  std::map<int, Pointer> pointers_;
  Ref<SceneObject> selected_;
  BaseEventData selectData_;
  bool selecting_ = false;
};

}  // namespace tx
