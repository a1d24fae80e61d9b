/*
 * Runs the garage cameras. DragCamera takes pointer events and idle time and passes control
 * between two others: drags go to CameraRotate, and a long enough idle hides that one and starts
 * the shots of CameraMove. Ending the shots takes time: CameraMove fades first, then calls back
 * into DragCamera, which shows the orbit camera again and deactivates the shots' object.
 * CameraMove moves along a shot in onFrame but switches shots inside a fade routine, the two
 * sharing currentIndex, _time and isChanging. CarContainerRotate works apart from these, straight
 * from the touches.
 */
#include "game/vehicles/ShowroomCameras.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"

namespace {

// Spherical interpolation of two positions as vectors from the origin: the direction turns at an even
// rate and the length moves linearly, so a shot sweeps round the car instead of cutting across.
tx::Vec3 slerpPosition(const tx::Vec3& a, const tx::Vec3& b, float t) {
  t = tx::clamp01(t);
  float la = a.length(), lb = b.length();
  // A vector of almost no length has no usable direction, and dividing by its length would blow
  // up.
  if (la < 1e-6f || lb < 1e-6f) return tx::Vec3::lerp(a, b, t);
  tx::Vec3 da = a / la, db = b / lb;
  if (da.dot(db) < -0.9999f) return tx::Vec3::lerp(a, b, t);  // opposite: no one plane to turn in
  tx::Quat turn = tx::Quat::slerp(tx::Quat::identity(), tx::Quat::fromToRotation(da, db), t);
  // Halfway from (2, 0, 0) to (0, 0, 4) the direction has turned 45 degrees and the length is 3,
  // about (2.12, 0, 2.12); a straight blend would give (1, 0, 2), only 2.24 from the origin.
  return turn * da * tx::lerp(la, lb, t);
}

}  // namespace

// --- CameraRotate ---------------------------------------------------------------------------------

void CameraRotate::onStart() {
  tx::Transform& me = transform();
  if (!targetObject) {
    tx::Scene* scene = object().scene();
    if (scene) {
      tx::SceneObject* target = scene->createObject("Cam Target");
      target->transform().setPosition(me.position() + me.forward() * averageDistance);
      targetObject = target;
    }
  }
  currentDistance = desiredDistance = averageDistance;
  currentRotation = desiredRotation = rotation = me.rotation();
  xDeg = tx::Vec3::angle(tx::Vec3::right(), me.right());
  yDeg = tx::Vec3::angle(tx::Vec3::up(), me.up());
}

// Takes off at most one turn before clamping. With limits -80 and 80, 370 becomes 10, while 750
// becomes 390 and ends at 80.
float CameraRotate::ClampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return tx::clamp(angle, min, max);
}

void CameraRotate::Apply(float amount) {
  currentRotation = transform().rotation();
  rotation = tx::Quat::slerp(currentRotation, desiredRotation, amount);
  transform().setRotation(rotation);
  tx::Vec3 target = targetObject ? targetObject->transform().position() : tx::Vec3{};
  // Built from the eased rotation, not the desired one, so the camera stays minDistance away from
  // the target less targetOffset, and faces that point, all through the turn. Without a target the
  // world origin takes its place.
  position = target - (rotation * tx::Vec3::forward() * minDistance + targetOffset);
  transform().setPosition(position);
}

void CameraRotate::Drag(float x, float y) {
  xDeg += xSpeed * x * 0.002f;
  yDeg -= ySpeed * y * 0.002f;
  yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
  desiredRotation = tx::Quat::euler(yDeg, xDeg, 0.0f);
  idleTimer = idleSmooth = 0;
  // With zoomDampening at 5 a drag event covers 0.1 of the remaining turn; onLateFrame covers
  // another 0.2 of what is left in each frame.
  Apply(zoomDampening * 0.02f);
}

void CameraRotate::Zoom(float notches) {
  if (notches == 0 || !std::isfinite(notches)) return;
  // Keeps the clamp range the right way round if zoomNear is set above maxDistance.
  float nearest = std::min(zoomNear, maxDistance);
  minDistance =
      tx::clamp(minDistance - notches * static_cast<float>(zoomSpeed) * 0.01f, nearest, maxDistance);
  idleTimer = idleSmooth = 0;
}

void CameraRotate::onLateFrame() {
  Zoom(tx::Input::get().scrollDelta);
  if (!drag) {
    idleTimer += tx::clock().deltaTime;
    // A rotateOnOff of zero or less switches the idle turning off; otherwise it is the wait in
    // seconds.
    if (rotateOnOff > 0 && idleTimer > rotateOnOff) {
      // The turn starts gently and feeds on itself: the first step adds 0.0001, later ones more,
      // up to 1. At that cap an xSpeed of 200 turns the camera 0.04 degrees a frame.
      idleSmooth = tx::clamp01(idleSmooth + (idleSmooth + 0.02f) * 0.005f);
      xDeg += idleSmooth * xSpeed * 0.0002f;
    }
  }
  yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
  desiredRotation = tx::Quat::euler(yDeg, xDeg, 0.0f);
  Apply(zoomDampening * 0.04f);
}

void CameraRotate::Show() { object().setActive(true); }
void CameraRotate::Hide() { object().setActive(false); }

// --- CameraMove -----------------------------------------------------------------------------------

float CameraMove::OverlayAlpha() const { return mat ? mat->color().a : 0.0f; }

void CameraMove::SetAlpha(float a) {
  if (!mat) return;
  tx::Color c = mat->color();
  c.a = a;
  mat->setColor(c);
}

void CameraMove::onFrame() {
  if (points.empty()) return;
  if (currentIndex < 0 || currentIndex >= static_cast<int>(points.size())) currentIndex = 0;
  const CameraMovePosition& s = points[static_cast<size_t>(currentIndex)];
  // The rate s.t counts twice, here and in p, so a shot lasts 1 / (t * t) seconds: at 0.5, _time
  // grows by 0.5 a second and has to reach 2, which takes 4 seconds.
  if (!isChanging) _time += tx::clock().deltaTime * s.t;
  float p = _time * s.t;
  if (currentCamera && s.startPos && s.endPos) {
    const tx::Transform& a = s.startPos->transform();
    const tx::Transform& b = s.endPos->transform();
    currentCamera->transform().setPosition(slerpPosition(a.position(), b.position(), p));
    currentCamera->transform().setRotation(tx::Quat::slerp(a.rotation(), b.rotation(), tx::clamp01(p)));
  }
  // A rate of zero or less stays on its shot for good, and the first test also keeps zero out of
  // the division.
  if (s.t > 0 && _time > 1.0f / s.t) {
    ChangePanelColor();
    _time = 0;
  }
}

void CameraMove::PlayCameraAni() {
  object().setActive(true);
  // Drops a fade still running, which would go on writing the overlay's alpha; a stop fade goes
  // with its pending action.
  stopAllRoutines();
  isChanging = true;
  if (mat) mat->setColor(tx::Color::black());
  _time = 0;
  currentIndex = 0;
  startRoutine(OpeningFade(), "fade");
}

void CameraMove::ChangePanelColor() {
  if (!object().activeInHierarchy()) return;
  stopAllRoutines();
  startRoutine(ChangeSequence(kChangeFade), "fade");
}

void CameraMove::StopCameraAni(std::function<void()> action) {
  isChanging = false;
  stopAllRoutines();
  if (!object().activeInHierarchy()) {
    if (action) action();
    return;
  }
  startRoutine(StopFade(std::move(action)), "fade");
}

tx::Routine CameraMove::FadeAlpha(float from, float to, float seconds) {
  SetAlpha(from);
  float elapsed = 0;
  while (elapsed < seconds) {
    co_await tx::nextFrame();
    elapsed += tx::clock().deltaTime;
    SetAlpha(tx::lerp(from, to, elapsed / seconds));
  }
}

tx::Routine CameraMove::OpeningFade() {
  isChanging = false;
  co_await FadeAlpha(1, 0, kOpeningFade);
}

tx::Routine CameraMove::ChangeSequence(float fadeTime) {
  // Holds _time still during the fade to black, so onFrame cannot reach the end of the shot again
  // and restart this sequence.
  isChanging = true;
  co_await FadeAlpha(0, 1, fadeTime);
  // Switched while the overlay is fully black, which hides the jump. The index wraps: with three
  // shots, 2 is followed by 0.
  currentIndex = points.empty() ? 0 : (currentIndex + 1) % static_cast<int>(points.size());
  _time = 0;
  isChanging = false;
  co_await FadeAlpha(1, 0, fadeTime);
}

tx::Routine CameraMove::StopFade(std::function<void()> action) {
  // Twice the opening rate: half black after a quarter of a second.
  SetAlpha(0);
  float fade = 0;
  while (fade < 0.5f) {
    co_await tx::nextFrame();
    fade = std::min(1.0f, fade + tx::clock().deltaTime * 2.0f / kOpeningFade);
    SetAlpha(fade);
  }
  if (action) action();
}

// --- DragCamera -----------------------------------------------------------------------------------

void DragCamera::SetCanWander(bool v) {
  canWander = v;
  time = 0;
}

void DragCamera::onPointerDown(tx::PointerEventData& e) {
  // onDrag measures from lastPos, so without this the first drag would include the distance from
  // the previous touch.
  lastPos = e.position;
  if (cr) cr->drag = true;
  time = 0;
  OutCameraWander();
}

void DragCamera::onDrag(tx::PointerEventData& e) {
  if (cr) cr->Drag(e.position.x - lastPos.x, e.position.y - lastPos.y);
  lastPos = e.position;
}

void DragCamera::onPointerUp(tx::PointerEventData&) {
  if (cr) cr->drag = false;
  time = 0;
}

void DragCamera::onFrame() {
  if (tx::Input::get().scrollDelta != 0) {
    time = 0;
    OutCameraWander();
  }
  if (!canWander) return;
  // A finger held down stops the idle count even when it does not move.
  if (!cr || !cr->drag) time += tx::clock().deltaTime;
  // Idle time keeps growing during the attract mode, so without the wander test it would be
  // started afresh in every frame.
  if (!wander && time > kIdleSeconds) CameraWander();
}

void DragCamera::CameraWander() {
  wander = true;
  if (cr) cr->Hide();
  if (cm)
    cm->PlayCameraAni();
  else
    tx::Log::warning("DragCamera: no attract camera (cm) on '" + object().name + "'");
  WanderStarted.invoke();
}

void DragCamera::OutCameraWander() {
  if (!wander) return;
  wander = false;
  time = 0;  // else the idle time, still past 8 s, starts the fly-around again at the next frame
  // The callback can run after the fade, when this component may already be gone, so it holds a
  // reference it can test instead of a bare pointer.
  tx::Ref<DragCamera> self(this);
  auto ended = [self] {
    if (self) self->EndedWander();
  };
  if (cm)
    cm->StopCameraAni(ended);
  else
    ended();
}

void DragCamera::EndedWander() {
  if (cr) cr->Show();
  if (cm) cm->object().setActive(false);
  WanderEnded.invoke();
}

// --- CarContainerRotate ---------------------------------------------------------------------------

void CarContainerRotate::onFrame() {
  const tx::Input& in = tx::Input::get();
  float dt = tx::clock().deltaTime;
  if (in.touchCount() == 1) {
    const tx::Touch& t = in.touches.front();
    // A delta of 10 is clamped to 2, so at speed 5 the spin eases towards 2 * 5 * 2 = 20 degrees a
    // frame. A finger that rests leaves x, and so the spin, as it was.
    if (t.phase == tx::TouchPhase::Moved)
      x = tx::lerp(x, tx::clamp(t.delta.x, -2.0f, 2.0f) * cameraRotateSpeed * 2.0f, dt * 3.0f);
  } else {
    // With no finger or several, the spin settles at 5 * 0.02 = 0.1 degrees a frame at the default
    // speed.
    x = tx::lerp(x, cameraRotateSpeed * 0.02f, dt * 3.0f);
  }
  tx::Vec3 centre = vehicleRoot ? vehicleRoot->transform().position() : tx::Vec3{};
  transform().rotateAround(centre, tx::Vec3::up(), x);
}
