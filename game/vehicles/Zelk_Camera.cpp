/*
 * Moves one camera rig around the player's car and measures the car to place and size its views.
 * GetPlayerCar() needs playerCar set first; after that SetTPS(), SetFPS() and SetFIXED() choose a
 * view by reparenting the rig: free in the world for the chase, under the bonnet mount, or under
 * the roadside camera. The views write targetFieldOfView and onFrame() eases the lens towards it,
 * while the rig's onLateFrame() moves it only in the chase view. Once AutoChange() has run,
 * onFrame() keeps calling it on a timer, and the roadside camera calls it too after repeated
 * jumps.
 */
#include "game/vehicles/Zelk_Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

namespace {

// Heading of a rotation about the world up axis, degrees: where its forward axis points on the ground.
float yawOf(const tx::Quat& q) {
  // Reading the forward axis rather than the Euler yaw keeps the heading independent of roll, so
  // the tilt chase() leaves on the rig does not disturb its next step. An axis along +x gives
  // atan2(1, 0) = 90 degrees.
  const tx::Vec3 f = q * tx::Vec3::forward();
  if (f.x * f.x + f.z * f.z < 1e-8f) return q.eulerAngles().y;
  return std::atan2(f.x, f.z) * tx::kRad2Deg;
}

// From a towards b by the fraction t (clamped), the short way round.
float lerpAngle(float a, float b, float t) { return a + tx::deltaAngle(a, b) * tx::clamp01(t); }

}  // namespace

// ---- Zelk_Camera ----

void Zelk_Camera::onCreate() {
  if (!cam) cam = object().getComponentInChildren<tx::Camera>(true);
  Instance = this;
  maxRotationDamping = targetMaxRotationDamping;
  lookatMe.clear();
  // The player hears the race from the lens, whichever view it is in.
  if (cam) tx::AudioSystem::get().setListener(&cam->object());
}

void Zelk_Camera::GetPlayerCar() {
  tx::SceneObject* car = playerCar.get();
  if (!car) {
    tx::Log::warning("Zelk_Camera.GetPlayerCar: no player car");
    return;
  }
  playerRigid = car->getComponent<tx::RigidBody>();
  hoodCam = Zelk_HoodCamera::EnsureOn(*car);
  wheelCam = car->getComponentInChildren<Zelk_WheelCamera>(true);
  // SetStartCameraPos() leaves a parented rig alone, so the rig has to be freed first.
  transform().setParent(nullptr);
  SetStartCameraPos();
  // A car without its own camera size gets one measured from its body.
  auto* config = car->getComponent<Zelk_CameraConfig>();
  if (!config) config = car->addComponent<Zelk_CameraConfig>();
  config->SetCameraSettings();
}

void Zelk_Camera::SetStartCameraPos() {
  if (!playerCar) return;
  // On the bonnet or the roadside the rig rides its mount; jumping onto the car would leave it inside.
  if (transform().parent()) return;
  const tx::Transform& car = playerCar->transform();
  transform().setPosition(car.position());
  transform().setRotation(car.rotation() * tx::Quat::euler(10.0f, 0.0f, 0.0f));
}

void Zelk_Camera::InitCameraType(int t) {
  cameraSwitchCount = t;
  if (t == 0) SetTPS();
  if (t == 1) SetFPS();
}

void Zelk_Camera::PlayerChangeCamera() {
  if (cameraSwitchCount == 0) {
    cameraSwitchCount = 1;
    SetFPS();
  } else {
    cameraSwitchCount = 0;
    SetTPS();
  }
}

void Zelk_Camera::SetTPS() {
  if (fixedCam) fixedCam->setEnabled(false);
  cameraMode = CameraMode::TPS;
  transform().setParent(nullptr);
  // A zero targetPosition marks a rig that has not yet been set behind the car. Later switches
  // keep the rig where it is, and chase() takes over from that spot.
  if (targetPosition == tx::Vec3::zero() && playerCar) {
    const tx::Vec3 p = playerCar->transform().position() - transform().forward() * distance;
    transform().setPosition(p);
    targetPosition = p;
  }
}

void Zelk_Camera::SetFPS() {
  if (fixedCam) fixedCam->setEnabled(false);
  cameraMode = CameraMode::FPS;
  if (!hoodCam) {
    tx::Log::warning("Zelk_Camera.SetFPS: the car has no bonnet mount");
    return;
  }
  tx::Transform& mount = hoodCam->transform();
  if (transform().parent() == &mount) return;
  transform().setParent(&mount);
  transform().setPosition(mount.position());
  transform().setRotation(mount.rotation());
  targetFieldOfView = hoodCameraFOV;
  hoodCam->FixShake();
}

void Zelk_Camera::SetFIXED() {
  cameraMode = CameraMode::FIXED;
  Zelk_FixedCamera* fixed = fixedCam.get();
  if (!fixed) {
    tx::Log::warning("Zelk_Camera.SetFIXED: the rig has no roadside camera");
    return;
  }
  if (transform().parent() != &fixed->transform()) {
    transform().setParent(&fixed->transform(), false);
    transform().setLocalPosition(tx::Vec3::zero());
    transform().setLocalRotation(tx::Quat::identity());
  }
  targetFieldOfView = 60;
  fixed->currentCar = playerCar;
  fixed->zelkCamera = this;
  fixed->setEnabled(true);
  // With the timer at zero the check right below does nothing unless the last frame took at least
  // updateInSeconds. Clearing changeNum last gives this stay its own count of jumps.
  fixed->timer = 0;
  fixed->CheckCulling();
  fixed->changeNum = 0;
}

void Zelk_Camera::setView(float viewAngle, float viewDistance, float viewHeight) {
  // SetTPS() goes first because it frees the rig and switches the roadside camera off. chase()
  // adds the angle to the car's heading: 0 is behind the car, 180 in front looking back, 270 on
  // its right side.
  SetTPS();
  angle = viewAngle;
  distance = viewDistance;
  height = viewHeight;
}

void Zelk_Camera::AutoChange() {
  autoChange = true;
  // The index rises before it is used, so a cycle starting from 0 opens at the roadside and
  // reaches case 0 on the fifth call. Clearing the timer gives the new view its full time even
  // when the roadside camera ended the last one early.
  ++autoCurrentCameraIndex;
  timer = 0;
  changeTime = static_cast<float>(tx::Random::range(3, 4));
  // The cycle holds the picture level, whatever the phone does.
  if (pivot) pivot->transform().setLocalRotation(tx::Quat::identity());
  switch (autoCurrentCameraIndex % 5) {
    case 0:
      setView(160.0f, 3.92f, 1.14f);
      break;
    case 1:
      SetFIXED();
      break;
    case 2:
      setView(270.0f, 3.06f, 0.91f);
      break;
    case 3:
      SetFPS();
      break;
    case 4:
      setView(180.0f, 4.52f, 1.38f);
      break;
    default:
      break;
  }
}

void Zelk_Camera::CameraConfig0() { setView(160.0f, 3.92f, 1.14f); }
void Zelk_Camera::CameraConfig1() { setView(270.0f, 3.06f, 0.91f); }
void Zelk_Camera::CameraConfig2() { setView(180.0f, 4.52f, 1.38f); }

void Zelk_Camera::RegisterLookAtMeTran(tx::SceneObject& tra) { lookatMe.emplace_back(&tra); }

void Zelk_Camera::Shake0() {
  if (!cam) return;
  const float t = static_cast<float>(tx::clock().time);
  // The angles are set outright from the clock and not added up, so the lens cannot drift.
  cam->transform().setLocalEulerAngles({vfudu * std::sin(t * xspeed), vfudu * std::sin(t * Yspeed), 0.0f});
}

void Zelk_Camera::Collision(const tx::Vec3& relativeVelocity, const tx::Vec3& normal) {
  if (cameraMode != CameraMode::TPS) return;
  targetMaxRotationDamping = 3;
  // Only the speed into the surface counts, less the part along the rig's up axis: scraping along
  // a wall at 30 m/s with 3 m/s towards it stays below the limit of 5 and does not touch the field
  // of view.
  const tx::Vec3 flat = relativeVelocity - tx::Vec3::project(relativeVelocity, transform().up());
  if (std::fabs(flat.dot(normal.normalized())) < 5.0f) return;
  const float hit = relativeVelocity.length();
  const float current = cam ? cam->fieldOfView : targetFieldOfView;
  targetFieldOfView = current - std::min(hit, 15.0f);
  // A hit of 20 m/s gives 4, which onFrame() runs down at 5 per second in 0.8 s; the cap of 10
  // limits the wobble to about 2 s.
  index = tx::clamp(hit / 5.0f, 0.0f, 10.0f);
}

void Zelk_Camera::onFrame() {
  const float dt = tx::clock().deltaTime;
  if (playerRigid) speed = tx::lerp(speed, playerRigid->velocity().length() * 3.6f, dt * 0.5f);
  if (cam) cam->fieldOfView = tx::lerp(cam->fieldOfView, targetFieldOfView, dt * 3.0f);
  if (autoChange) {
    timer += dt;
    if (timer > changeTime) AutoChange();
  } else if (index > 0) {
    index -= dt * 5.0f;
  }
  turnLabels();
}

void Zelk_Camera::turnLabels() {
  std::erase_if(lookatMe, [](const tx::Ref<tx::SceneObject>& l) { return !l; });
  if (lookatMe.empty()) return;
  const tx::Vec3 eye = pivot ? pivot->transform().position() : transform().position();
  const tx::Vec3 rig = transform().position();
  for (const auto& label : lookatMe) {
    tx::Transform& t = label->transform();
    // A 3D label reads along its forward axis, so it faces the lens by pointing that axis away from it.
    const tx::Vec3 away = t.position() - eye;
    if (away.sqrLength() > 1e-8f) t.setRotation(tx::Quat::lookRotation(away));
    // Up to 20 m a label keeps scale 1; beyond that it grows with distance, 3 at 60 m, so it looks
    // the same size on screen. This replaces any local scale the label had.
    const float s = std::max(tx::Vec3::distance(t.position(), rig) / 20.0f, 1.0f);
    t.setLocalScale({s, s, s});
  }
}

void Zelk_Camera::onLateFrame() {
  if (cameraMode != CameraMode::TPS || !playerCar) return;
  chase(tx::clock().deltaTime);
}

void Zelk_Camera::chase(float dt) {
  const tx::Transform& car = playerCar->transform();
  const tx::Vec3 velocity = playerRigid ? playerRigid->velocity() : tx::Vec3{};
  const tx::Vec3 local = car.inverseTransformDirection(velocity);

  maxRotationDamping = tx::lerp(maxRotationDamping, targetMaxRotationDamping, dt * 3.0f);
  speed = local.z * 3.6f;
  // At rest cos(0) adds 5 degrees, so the wobble fades into a constant: 60 degrees standing and 75
  // at speedf with the default limits.
  targetFieldOfView =
      tx::lerp(minimumFOV, maximumFOV, speed / static_cast<float>(speedf)) + 5.0f * std::cos(index);
  const float vx = local.x;
  // Sideways slip rolls the rig: 5 m/s to the right gives -15 * 5 / 50 = -1.5 degrees.
  tiltAngle = tx::lerp(0.0f, maximumTilt * tx::clamp(-vx, -1.0f, 1.0f), std::fabs(vx) / 50.0f);
  // A standing car does not swing the rig round at all; at 40 / 3, about 13.3 m/s, the turn rate
  // reaches maxRotationDamping.
  rotationDamping = tx::lerp(0.0f, maxRotationDamping, velocity.length() * 3.0f / 40.0f);

  const float yaw =
      lerpAngle(yawOf(transform().rotation()), yawOf(car.rotation()) + angle, rotationDamping * dt);
  const tx::Vec3 carPos = car.position();
  // Slow, the rig sits half a metre lower.
  const float h = tx::lerp(transform().position().y, carPos.y + height + tx::lerp(-0.5f, 0.0f, speed / 20.0f),
                           heightDamping * dt);
  // Only heading and height are eased. The horizontal distance is exact each frame, so the car
  // cannot run away from the rig at speed.
  tx::Vec3 pos = carPos - tx::Quat::euler(0.0f, yaw, 0.0f) * tx::Vec3::forward() * distance;
  pos.y = h;
  transform().setPosition(pos);
  transform().lookAt(carPos + tx::Vec3::up());
  // lookAt() settles the aim first and the roll goes on last, or it would be lost.
  const tx::Vec3 e = transform().eulerAngles();
  transform().setEulerAngles({e.x, e.y, tx::clamp(tiltAngle, -10.0f, 10.0f)});

  if (!pivot) return;
  if (autoChange) {
    pivot->transform().setLocalRotation(tx::Quat::identity());
    return;
  }
  // The picture counter-rolls with the phone.
  steerAngle = tx::lerp(steerAngle, orgSteerAngle * tx::Input::get().acceleration.x, dt * 12.0f);
  // The roll goes on the pivot, not the rig, so it stays out of the rotation chase() reads back.
  pivot->transform().setLocalEulerAngles({0.0f, 0.0f, -steerAngle});
}

// ---- Zelk_FixedCamera ----

std::optional<tx::RaycastHit> Zelk_FixedCamera::solidHit(const tx::Vec3& origin, const tx::Vec3& direction,
                                                         float length) const {
  tx::Scene* scene = object().scene();
  if (!scene || !currentCar) return std::nullopt;
  auto& world = scene->extension<tx::PhysicsWorld>();
  const tx::Transform& car = currentCar->transform();
  // All hits are walked because a ray from above the car may meet the car's own colliders first;
  // those are passed over.
  for (const tx::RaycastHit& hit :
       world.raycastAll(origin, direction, length, tx::kDefaultRaycastLayers, tx::QueryTriggers::Ignore)) {
    if (!hit.collider || hit.collider->object().transform().isChildOf(car)) continue;
    return hit;
  }
  return std::nullopt;
}

void Zelk_FixedCamera::CheckCulling() {
  timer += tx::clock().deltaTime;
  if (timer < updateInSeconds || !currentCar) return;
  timer = 0;
  const tx::Vec3 carPos = currentCar->transform().position();
  const tx::Vec3 from = carPos + tx::Vec3::up() * kCarSightHeight;
  const tx::Vec3 to = transform().position();
  const tx::Vec3 line = to - from;
  const bool hidden = line.length() > 1e-4f && solidHit(from, line, line.length()).has_value();
  if (hidden || tx::Vec3::distance(to, carPos) >= maxDistance) ChangePosition();
}

void Zelk_FixedCamera::ChangePosition() {
  ++changeNum;
  // The third jump since SetFIXED() passes the rig to the next view of the cycle.
  if (changeNum > 2 && zelkCamera) zelkCamera->AutoChange();
  if (!currentCar) return;
  const tx::Transform& car = currentCar->transform();
  const tx::Vec3 carPos = car.position();
  // One random number does two jobs: degrees off the car's heading, then metres of height.
  float r = tx::Random::range(5.0f, 15.0f);
  const tx::Vec3 dir = tx::Quat::angleAxis(r, car.up()) * car.forward();
  if (auto hit = solidHit(carPos + tx::Vec3::up() * kCarSightHeight, dir, maxDistance)) {
    r = tx::clamp(r, 5.0f, 10.0f);
    transform().setPosition(hit->point);
    transform().lookAt(carPos + tx::Vec3::up() * r);
    transform().translate({0.0f, 0.0f, static_cast<float>(tx::Random::range(3, 8))});
  } else {
    // On level ground the farthest spot is 45 m ahead and 15 m up, 47.4 m away. That is inside the
    // default maxDistance, so the next check does not reject it for distance at once.
    transform().setPosition(carPos + tx::Vec3::up() * r + dir * (0.9f * maxDistance));
  }
}

void Zelk_FixedCamera::onLateFrame() {
  if (!currentCar || !zelkCamera) return;
  CheckCulling();
  // The check may have ended this view and handed the rig on.
  if (!enabled()) return;
  const tx::Vec3 carPos = currentCar->transform().position();
  distance = tx::Vec3::distance(transform().position(), carPos);
  // Zooms in with distance: 60 degrees close by, 40 at 25 m, 20 at 50 m.
  zelkCamera->targetFieldOfView = tx::lerp(maximumFOV, minimumFOV, distance / maxDistance);
  transform().lookAt(carPos, tx::Vec3::up());
}

// ---- Zelk_HoodCamera ----

void Zelk_HoodCamera::onStart() { FixShake(); }

void Zelk_HoodCamera::FixShake() { startRoutine(FixShakeRoutine(), "FixShake"); }

tx::Routine Zelk_HoodCamera::FixShakeRoutine() {
  auto* body = getComponent<tx::RigidBody>();
  if (!body) co_return;
  body->setInterpolation(tx::RigidBody::Interpolation::None);
  co_await tx::nextPhysicsStep();
  // Looked up again because the body may have gone during the wait.
  if (tx::RigidBody* b = getComponent<tx::RigidBody>())
    b->setInterpolation(tx::RigidBody::Interpolation::Interpolate);
}

Zelk_HoodCamera* Zelk_HoodCamera::EnsureOn(tx::SceneObject& car) {
  if (auto* own = car.getComponentInChildren<Zelk_HoodCamera>(true)) return own;
  tx::Transform& t = car.transform();
  const tx::Quat rotation = t.rotation();
  // The bounds are aligned to the world axes, so a car turned 45 degrees would measure too wide.
  // The rotation is undone for the measuring and put back right after it.
  t.setRotation(tx::Quat::identity());
  tx::Vec3 min, max;
  const bool measured = CarRendererBounds(car, min, max);
  t.setRotation(rotation);
  // Over the bonnet at about roof height, half way from the middle to the nose: a sliver of bonnet
  // below the road ahead.
  tx::Vec3 local{0.0f, 1.0f, 1.0f};
  if (measured) {
    const tx::Vec3 lo = t.inverseTransformPoint(min), hi = t.inverseTransformPoint(max);
    // With the rotation undone the box maps straight back; the halves may swap on a mirrored scale.
    const float bottom = std::min(lo.y, hi.y), top = std::max(lo.y, hi.y);
    // A body from 0 to 1.5 m high with its nose at 2 m puts the mount at (0, 1.38, 1).
    local = {0.0f, bottom + 0.92f * (top - bottom), 0.5f * std::max(lo.z, hi.z)};
  } else {
    tx::Log::warning("Zelk_HoodCamera: '" + car.name + "' has no meshes to place its bonnet view by");
  }
  tx::SceneObject* mount = car.createChild("HoodCamera");
  mount->layer = car.layer;
  mount->transform().setLocalPosition(local);
  return mount->addComponent<Zelk_HoodCamera>();
}

// ---- Zelk_CameraConfig ----

bool CarRendererBounds(const tx::SceneObject& root, tx::Vec3& min, tx::Vec3& max) {
  bool any = false;
  for (const tx::MeshRenderer* r : root.getComponentsInChildren<tx::MeshRenderer>()) {
    if (!r->enabled() || !r->mesh || r->mesh->vertices.empty()) continue;
    tx::Vec3 lo, hi;
    r->mesh->bounds(lo, hi);
    const tx::Transform& t = r->object().transform();
    // Each bit of c picks the low or high side of one axis; 5, binary 101, is high x, low y, high
    // z. A turned mesh may have its extremes at any of the eight.
    for (int c = 0; c < 8; ++c) {
      const tx::Vec3 corner{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z};
      const tx::Vec3 w = t.transformPoint(corner);
      // The first corner seeds both ends; without a usable mesh min and max stay as passed in.
      if (!any) {
        min = max = w;
        any = true;
      }
      min = {std::min(min.x, w.x), std::min(min.y, w.y), std::min(min.z, w.z)};
      max = {std::max(max.x, w.x), std::max(max.y, w.y), std::max(max.z, w.z)};
    }
  }
  return any;
}

void Zelk_CameraConfig::onCreate() {
  if (!automatic) return;
  tx::Transform& t = transform();
  const tx::Quat rotation = t.rotation();
  t.setRotation(tx::Quat::identity());
  tx::Vec3 min, max;
  const bool measured = CarRendererBounds(object(), min, max);
  t.setRotation(rotation);
  if (!measured) {
    tx::Log::warning("Zelk_CameraConfig: '" + object().name + "' has no meshes to size the camera by");
    return;
  }
  const tx::Vec3 half = (max - min) * 0.5f;
  // A car 2 x 1.4 x 4.4 m has a largest half of 2.2, giving distance 5.5 and height 1.1, which
  // SetCameraSettings() raises to 3.1.
  const float e = std::max({half.x, half.y, half.z});
  distance = 2.5f * e;
  height = 0.5f * e;
}

void Zelk_CameraConfig::SetCameraSettings() {
  Zelk_Camera* rig = Zelk_Camera::Instance.get();
  if (!rig) return;
  rig->distance = distance;
  rig->height = height + 2.0f;
}
