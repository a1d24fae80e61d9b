#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"
#include "engine/ui/PointerEvents.h"

namespace tx {
class RectTransform;
}
class Move;
class SteeringWheel;

// The touch controls of the photo mode's free camera: a floating joystick, a drag area that turns the
// camera and an on-screen wheel that rolls it. They run on real time (the photo mode stops the clock)
// and never touch the car.

// A knob that follows the finger within a radius; the axis is its offset / radius (each -1..1).
class Joystick : public tx::Component,
                 public tx::IPointerDownHandler,
                 public tx::IDragHandler,
                 public tx::IPointerUpHandler {
  TX_COMPONENT(Joystick)
 public:
  float JoyStickRadius = 50;
  float JoyStickResetSpeed = 5;
  tx::Ref<tx::RectTransform> selfTransform;
  bool isTouched = false;
  tx::Vec2 originPosition;
  tx::Vec2 touchedAxis;
  std::function<void(tx::Vec2)> OnJoyStickTouchMove;

  tx::Vec2 TouchedAxis() const;
  void Close();

  void onPointerDown(tx::PointerEventData& e) override;
  void onDrag(tx::PointerEventData& e) override;
  void onPointerUp(tx::PointerEventData& e) override;

 private:
  void computeAxis(const tx::PointerEventData& e);
};

// The area where the joystick appears under the finger.
class TouchMove : public tx::Component,
                  public tx::IPointerDownHandler,
                  public tx::IDragHandler,
                  public tx::IPointerUpHandler {
  TX_COMPONENT(TouchMove)
 public:
  static inline tx::Ref<TouchMove> Instance;
  tx::Ref<Joystick> moveJoys;
  tx::Ref<Move> cameraMove;
  bool isDown = false;

  void onCreate() override;
  void onPointerDown(tx::PointerEventData& e) override;
  void onDrag(tx::PointerEventData& e) override;
  void onPointerUp(tx::PointerEventData& e) override;
};

// The area that turns the camera by dragging.
class TouchRotate : public tx::Component,
                    public tx::IPointerDownHandler,
                    public tx::IDragHandler,
                    public tx::IPointerUpHandler {
  TX_COMPONENT(TouchRotate)
 public:
  static inline tx::Ref<TouchRotate> Instance;
  float InputX = 0, InputY = 0;
  tx::Vec2 LastPos;
  bool isDown = false;
  tx::Ref<Move> cameraMove;

  void onCreate() override;
  void onPointerDown(tx::PointerEventData& e) override;
  void onDrag(tx::PointerEventData& e) override;
  void onPointerUp(tx::PointerEventData& e) override;
};

// The free camera itself, under a yaw parent it leaves while it flies.
class Move : public tx::Component {
  TX_COMPONENT(Move)
 public:
  float rotationY = 0;
  float sensitivityR = 0.2f;
  float moveSpeed = 0.2f;
  float f = 1;
  tx::Ref<tx::SceneObject> parent;
  tx::Ref<SteeringWheel> steer;
  tx::Vec2 input;

  void Up();
  void Down();
  void Drag(float x, float y);

  void onStart() override;
  void onFrame() override;
};

// A wheel image turned by dragging; its angle rolls the camera.
class SteeringWheel : public tx::Component {
  TX_COMPONENT(SteeringWheel)
 public:
  tx::Ref<tx::SceneObject> UI_Element;
  tx::Ref<tx::RectTransform> rectT;
  tx::Vec2 centerPoint;
  float maximumSteeringAngle = 200;
  float wheelReleasedSpeed = 200;
  float wheelAngle = 0;
  float wheelPrevAngle = 0;
  bool wheelBeingHeld = false;

  float GetAngle() const { return wheelAngle; }
  void PressEvent(const tx::PointerEventData& e);
  void DragEvent(const tx::PointerEventData& e);
  void ReleaseEvent(const tx::PointerEventData& e);

  void onStart() override;
  void onFrame() override;
};
