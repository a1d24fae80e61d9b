#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"
#include "engine/ui/Event.h"
#include "engine/ui/PointerEvents.h"

namespace tx {
class Image;
}
class CameraMove;

// The garage's orbit camera: turned by dragging, and slowly circling the car by itself when left alone.
// The orbit radius in use is `minDistance`; on the desktop the mouse wheel moves it between `zoomNear`
// and `maxDistance`.
class CameraRotate : public tx::Component {
  TX_COMPONENT(CameraRotate)
 public:
  tx::Ref<tx::SceneObject> targetObject;
  tx::Vec3 targetOffset;
  float averageDistance = 5, maxDistance = 20, minDistance = 0.6f;
  float zoomNear = 0.6f;
  float xSpeed = 200, ySpeed = 200;
  int yMinLimit = -80, yMaxLimit = 80;
  int zoomSpeed = 40;
  float panSpeed = 0.3f;
  float zoomDampening = 5;
  float rotateOnOff = 1;
  float xDeg = 0, yDeg = 0;
  float currentDistance = 0, desiredDistance = 0;
  tx::Quat currentRotation, desiredRotation, rotation;
  tx::Vec3 position;
  float idleTimer = 0, idleSmooth = 0;
  bool drag = false;

  void onStart() override;
  void onLateFrame() override;
  void Drag(float x, float y);
  void Show();
  void Hide();
  // One wheel notch moves the radius by zoomSpeed / 100 metres, towards the car for positive notches.
  void Zoom(float notches);
  static float ClampAngle(float angle, float min, float max);

 private:
  // Eases towards the desired rotation by `amount` and places the camera on the orbit.
  void Apply(float amount);
};

// One scripted shot of the attract mode.
struct CameraMovePosition {
  tx::Color color{1, 0, 0, 1};
  tx::Ref<tx::SceneObject> startPos, endPos;
  float t = 0.5f;
};

// The attract mode: a camera gliding along scripted shots with black fades between them. The overlay
// (`mat`) sits on a canvas under this object, so it goes when the object is deactivated.
class CameraMove : public tx::Component {
  TX_COMPONENT(CameraMove)
 public:
  static constexpr float kChangeFade = 0.5f;  // each half of the fade between two shots
  static constexpr float kOpeningFade = 1.0f;

  int currentIndex = 0;
  std::vector<CameraMovePosition> points;
  float _time = 0;
  tx::Ref<tx::Image> mat;  // full-screen black overlay
  tx::Ref<tx::SceneObject> currentCamera;
  bool isChanging = false;

  void onFrame() override;
  void PlayCameraAni();
  // Fades towards black at twice the opening rate and runs `action` at half black (after 0.25 s). An
  // object that is not active has nothing to fade: `action` runs at once.
  void StopCameraAni(std::function<void()> action);
  void ChangePanelColor();
  float OverlayAlpha() const;

 private:
  void SetAlpha(float a);
  tx::Routine FadeAlpha(float from, float to, float seconds);
  tx::Routine OpeningFade();
  tx::Routine ChangeSequence(float fadeTime);
  tx::Routine StopFade(std::function<void()> action);
};

// The garage's full-screen touch surface: drags turn the orbit camera; 8 s without a touch starts the
// attract mode, the next touch ends it. The garage listens to WanderStarted / WanderEnded to hide and
// restore its buttons. A mouse-wheel turn counts as a touch.
class DragCamera : public tx::Component,
                   public tx::IPointerDownHandler,
                   public tx::IDragHandler,
                   public tx::IPointerUpHandler {
  TX_COMPONENT(DragCamera)
 public:
  static constexpr float kIdleSeconds = 8.0f;

  tx::Ref<CameraRotate> cr;
  tx::Ref<CameraMove> cm;
  bool canWander = true;
  tx::Vec2 lastPos;
  float time = 0;
  bool wander = false;
  tx::Event<> WanderStarted;
  tx::Event<> WanderEnded;

  bool CanWander() const { return canWander; }
  void SetCanWander(bool v);
  void OutCameraWander();
  void CameraWander();

  void onFrame() override;
  void onPointerDown(tx::PointerEventData& e) override;
  void onDrag(tx::PointerEventData& e) override;
  void onPointerUp(tx::PointerEventData& e) override;

 private:
  void EndedWander();
};

// A swipe turntable camera: one moving finger spins the view round `vehicleRoot`, which otherwise turns
// slowly by itself.
class CarContainerRotate : public tx::Component {
  TX_COMPONENT(CarContainerRotate)
 public:
  tx::Ref<tx::SceneObject> vehicleRoot;
  float cameraRotateSpeed = 5;
  float x = 0, y = 0;

  void onFrame() override;
};
