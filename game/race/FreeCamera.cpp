/*
 * Turns touches into the movement, view and roll of a free camera. TouchMove shows the joystick
 * under the finger and forwards the touch to it; Move polls the resulting axis every frame.
 * TouchRotate sends drag distances straight to Move, calling Down before the first and Up after
 * the last, because Move hangs on its parent only while it is being turned. SteeringWheel turns
 * pointer events on its image into an angle, and Move takes its roll from steer.
 */
#include "game/race/FreeCamera.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "game/common/TimeWJ.h"

namespace {

tx::RectTransform* parentRect(const tx::SceneObject& obj) {
  tx::Transform* p = obj.transform().parent();
  return p ? p->object().getComponent<tx::RectTransform>() : nullptr;
}

// Unsigned angle in degrees between the screen's up direction and v.
float angleFromUp(tx::Vec2 v) {
  const float len = v.length();
  // A point on the centre has no direction; 0 avoids dividing by nothing.
  if (len < 1e-6f) return 0.0f;
  return std::acos(tx::clamp(v.y / len, -1.0f, 1.0f)) * tx::kRad2Deg;
}

// Brings an angle from 0..360 to the signed form: 350 becomes -10, while 180 stays.
float signedDegrees(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

}  // namespace

// ---- Joystick ----

tx::Vec2 Joystick::TouchedAxis() const {
  // computeAxis keeps the offset within the radius, so the result is at most 1 long: with radius
  // 50, an offset of (30, 40) gives (0.6, 0.8).
  if (JoyStickRadius <= 0) return {};
  return touchedAxis / JoyStickRadius;
}

void Joystick::Close() { touchedAxis = {}; }

void Joystick::onPointerDown(tx::PointerEventData& e) {
  // The knob's place at the press is the zero point for the whole touch and where it returns on
  // release, so it must be read before computeAxis moves the knob.
  if (selfTransform) originPosition = selfTransform->anchoredPosition();
  isTouched = true;
  computeAxis(e);
}

void Joystick::onDrag(tx::PointerEventData& e) { computeAxis(e); }

void Joystick::onPointerUp(tx::PointerEventData&) {
  isTouched = false;
  if (selfTransform) selfTransform->setAnchoredPosition(originPosition);
  touchedAxis = {};
}

void Joystick::computeAxis(const tx::PointerEventData& e) {
  tx::RectTransform* knob = selfTransform.get();
  tx::RectTransform* plane = knob ? parentRect(knob->object()) : nullptr;
  tx::Vec2 local;
  // When the touch cannot be converted, the knob and the axis keep their last values.
  if (!plane || !plane->screenToLocal(e.position, local)) return;
  // The knob's local position and its anchored position differ by where its anchors sit.
  const tx::Vec3 at = knob->transform().localPosition();
  const tx::Vec2 anchorOffset = tx::Vec2{at.x, at.y} - knob->anchoredPosition();
  // Example: local position (10, 0) with anchored position (0, 0) gives an anchorOffset of (10,
  // 0); a touch at (40, 0) with the origin at (0, 0) is then an offset of (30, 0).
  tx::Vec2 offset = local - anchorOffset - originPosition;
  // Beyond the rim only the direction counts: with radius 50, (60, 80) becomes (30, 40).
  if (offset.length() >= JoyStickRadius) offset = offset.normalized() * JoyStickRadius;
  knob->setAnchoredPosition(originPosition + offset);
  touchedAxis = offset;
  if (OnJoyStickTouchMove) OnJoyStickTouchMove(TouchedAxis());
}

// ---- TouchMove ----

void TouchMove::onCreate() { Instance = this; }

void TouchMove::onPointerDown(tx::PointerEventData& e) {
  isDown = true;
  Joystick* joy = moveJoys.get();
  if (!joy) return;
  tx::SceneObject& knob = joy->object();
  tx::Transform* base = knob.transform().parent();
  knob.setActive(true);
  if (base) {
    base->object().setActive(true);
    // The knob in the middle of its ring, the ring under the finger.
    if (auto* ring = base->object().getComponent<tx::RectTransform>()) {
      const tx::Vec2 c = ring->rect().center();
      knob.transform().setLocalPosition({c.x, c.y, 0.0f});
    }
    tx::Vec2 local;
    if (tx::RectTransform* area = parentRect(base->object()); area && area->screenToLocal(e.position, local))
      base->setLocalPosition({local.x, local.y, 0.0f});
  }
  // Must follow the placing above: the joystick takes the knob's current position as its origin
  // and measures the touch in the ring's space, so moving either afterwards would spoil the
  // offset.
  joy->onPointerDown(e);
}

void TouchMove::onDrag(tx::PointerEventData& e) {
  if (moveJoys) moveJoys->onDrag(e);
}

void TouchMove::onPointerUp(tx::PointerEventData& e) {
  isDown = false;
  if (Joystick* joy = moveJoys.get()) {
    joy->object().setActive(false);
    if (tx::Transform* base = joy->transform().parent()) base->object().setActive(false);
    // Still called on the hidden knob, as this puts it back and zeroes the axis.
    joy->onPointerUp(e);
  }
  if (cameraMove) cameraMove->Up();
}

// ---- TouchRotate ----

void TouchRotate::onCreate() { Instance = this; }

void TouchRotate::onPointerDown(tx::PointerEventData& e) {
  isDown = true;
  LastPos = e.position;
  if (cameraMove) cameraMove->Down();
}

void TouchRotate::onDrag(tx::PointerEventData& e) {
  // The distance since the last event, not since the press: going from 100 to 112 to 115 sends 12,
  // then 3. LastPos therefore moves on with each event.
  InputX = e.position.x - LastPos.x;
  InputY = e.position.y - LastPos.y;
  if (cameraMove) cameraMove->Drag(InputX, InputY);
  LastPos = e.position;
}

void TouchRotate::onPointerUp(tx::PointerEventData&) {
  InputX = InputY = 0;
  isDown = false;
  if (cameraMove) cameraMove->Up();
}

// ---- Move ----

void Move::onStart() {
  // rotationY holds the pitch with its sign reversed: an x angle of 350 is -10 and is kept as 10,
  // which Drag negates again when writing it back.
  rotationY = -signedDegrees(transform().localEulerAngles().x);
  if (tx::Transform* p = transform().parent()) parent = &p->object();
  Up();
}

void Move::Up() {
  // Detach first, then bring the parent to the camera; while still attached, the camera would be
  // carried along by the parent's move.
  if (transform().parent()) transform().setParent(nullptr);
  if (parent) parent->transform().setPosition(transform().position());
}

void Move::Down() {
  if (!transform().parent() && parent) transform().setParent(&parent->transform());
}

void Move::Drag(float x, float y) {
  // Yaw turns the parent and pitch the camera itself, so looking up or down never tilts the axis
  // of the sideways turn.
  if (parent) {
    const float yaw = parent->transform().localEulerAngles().y;
    parent->transform().setLocalEulerAngles({0.0f, yaw + sensitivityR * x, 0.0f});
  }
  rotationY += sensitivityR * y;
  transform().setLocalEulerAngles({-rotationY, 0.0f, 0.0f});
}

void Move::onFrame() {
  const float dt = TimeWJ::RealDeltaTime();
  TouchMove* area = TouchMove::Instance.get();
  if (area && area->isDown && area->moveJoys) {
    input = area->moveJoys->TouchedAxis();
    // The stick's y drives the z axis, so pushing up moves forward, not upward; real time scales
    // the step, making speed independent of the frame rate.
    transform().translate(tx::Vec3{input.x, 0.0f, input.y} * (dt * moveSpeed * f * 50.0f));
  }
  const tx::Vec3 e = transform().localEulerAngles();
  // Set every frame because Drag writes a roll of 0; pitch and yaw are kept as they are.
  transform().setLocalEulerAngles({e.x, e.y, steer ? steer->GetAngle() : 0.0f});
}

// ---- SteeringWheel ----

void SteeringWheel::onStart() {
  if (!UI_Element) {
    tx::Log::warning("SteeringWheel: no wheel image");
    return;
  }
  rectT = UI_Element->getComponent<tx::RectTransform>();
  auto* trigger = UI_Element->getComponent<tx::EventTrigger>();
  if (!trigger) trigger = UI_Element->addComponent<tx::EventTrigger>();
  // The listeners sit on the image's trigger, so each holds a Ref and does nothing once the wheel
  // component is gone.
  tx::Ref<SteeringWheel> self(this);
  auto relay = [self](void (SteeringWheel::*handler)(const tx::PointerEventData&)) {
    return [self, handler](tx::BaseEventData& e) {
      if (self) (self.get()->*handler)(static_cast<tx::PointerEventData&>(e));
    };
  };
  trigger->entry(tx::EventTriggerType::PointerDown).addListener(relay(&SteeringWheel::PressEvent));
  trigger->entry(tx::EventTriggerType::Drag).addListener(relay(&SteeringWheel::DragEvent));
  trigger->entry(tx::EventTriggerType::PointerUp).addListener(relay(&SteeringWheel::ReleaseEvent));
  if (rectT) centerPoint = tx::screenCenter(*rectT);
}

void SteeringWheel::PressEvent(const tx::PointerEventData& e) {
  // The window may have changed size since the wheel was set up.
  if (rectT) centerPoint = tx::screenCenter(*rectT);
  wheelBeingHeld = true;
  // Only changes from this angle count, so gripping the wheel anywhere does not make it jump.
  wheelPrevAngle = angleFromUp(e.position - centerPoint);
}

void SteeringWheel::DragEvent(const tx::PointerEventData& e) {
  const tx::Vec2 v = e.position - centerPoint;
  const float a = angleFromUp(v);
  // Near the hub the angle jumps about with every pixel; the wheel holds still there.
  if (v.length() > 20.0f) {
    // The angle from up has no sign: turning clockwise it grows on the right half and shrinks on
    // the left. 30 to 50 on the right adds 20, and 170 to 150 on the left adds 20 as well.
    if (e.position.x > centerPoint.x)
      wheelAngle += a - wheelPrevAngle;
    else
      wheelAngle -= a - wheelPrevAngle;
  }
  // Clamping at each event discards overshoot, so turning back acts at once: with a maximum of
  // 200, 30 more leaves 200 and 10 back gives 190.
  wheelAngle = tx::clamp(wheelAngle, -maximumSteeringAngle, maximumSteeringAngle);
  // Updated inside the hub as well, so leaving it does not add the whole turn made there.
  wheelPrevAngle = a;
}

void SteeringWheel::ReleaseEvent(const tx::PointerEventData& e) {
  // Counts the last bit of movement up to the release point before letting go.
  DragEvent(e);
  wheelBeingHeld = false;
}

void SteeringWheel::onFrame() {
  // Once released, the wheel runs back at a steady rate and stops at 0: at 200 degrees a second
  // and 0.1 second frames, 30 goes to 10, then 0.
  if (!wheelBeingHeld && wheelAngle != 0.0f)
    wheelAngle = tx::moveTowards(wheelAngle, 0.0f, wheelReleasedSpeed * TimeWJ::RealDeltaTime());
  if (UI_Element) UI_Element->transform().setLocalEulerAngles({0.0f, 0.0f, -wheelAngle});
}
