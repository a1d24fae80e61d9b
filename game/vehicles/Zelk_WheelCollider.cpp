/*
 * Runs one car wheel: friction, skid marks, dust, skid sound and mesh pose. Init reads the
 * friction curves from the engine collider, reshapes them for the car's behaviour and keeps their
 * stiffness as a baseline; until it completes, FixedUpdateThis does nothing. FixedUpdateThis does
 * not query the ground itself, so the contact it works from is as recent as the last queryGround
 * call. The slip in that contact decides marks and dust, and the total drawn from it decides which
 * wheel is heard.
 */
#include "game/vehicles/Zelk_WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "game/common/Tag.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "game/vehicles/Zelk_CreateAudioSource.h"
#include "game/vehicles/Zelk_Skidmarks.h"

void Zelk_WheelCollider::Init(Zelk_Skidmarks* marks, const tx::SceneObject* groundParticles) {
  tx::SceneObject& self = object();
  // Taken from the object's name, so renaming a wheel changes its role: the physics step calls
  // SkidMarks, which works out totalSlip, for back wheels only.
  isBackWheel = self.name == "RL" || self.name == "RR";
  carController = self.getComponentInParent<Zelk_CarControllerV3>();
  wheelCollider = getComponent<tx::WheelCollider>();
  rigid = carController && carController->rigid ? carController->rigid.get()
                                                : self.getComponentInParent<tx::RigidBody>();
  skidmarks = marks;
  // Returning here leaves initialized false, which keeps FixedUpdateThis idle for this wheel.
  if (!wheelCollider) {
    tx::Log::error("wheel '" + self.transform().path() + "' has no wheel collider");
    return;
  }

  // A body mass of 1500 gives each wheel 100.
  if (rigid) wheelCollider->setMass(rigid->mass() / 15.0f);
  // Cars drive on the track, never on each other: the ground ray skips every body.
  wheelCollider->setStaticGroundOnly(true);
  // Read before the preset is chosen, because applyShape replaces only the slip and value points
  // and keeps the rest of each curve, stiffness included.
  forwardFrictionCurve = wheelCollider->forwardFriction();
  sidewaysFrictionCurve = wheelCollider->sidewaysFriction();
  if (carController) {
    switch (carController->behaviorType) {
      case BehaviorType::Simulator:
        SetSimulator();
        break;
      case BehaviorType::Racing:
        SetRacing();
        break;
      case BehaviorType::SemiArcade:
        SetSemiArcade();
        break;
      case BehaviorType::Drift:
        SetDrift();
        break;
      case BehaviorType::Fun:
        SetFun();
        break;
      case BehaviorType::Custom:
        SetCustom();
        break;
    }
  }
  orgForwardStiffness = forwardFrictionCurve.stiffness;
  orgSidewaysStiffness = sidewaysFrictionCurve.stiffness;
  writeCurves();

  tx::Transform& root = *self.transform().root();
  if (!root.object().compareTag(Tag::AI)) {
    // A source left by an earlier Init is used again, so a repeated call does not stack up a
    // second one. A new source loops at volume 0 from the start, and Audio only has to fade it.
    tx::SceneObject* existing = self.find("All Audio Sources/Skid Sound AudioSource");
    tx::AudioSource* source = existing ? existing->getComponent<tx::AudioSource>() : nullptr;
    std::shared_ptr<tx::AudioClip> clip = carController ? carController->brakeAudio : nullptr;
    if (!source)
      source = Zelk_CreateAudioSource::NewAudioSource(self, "Skid Sound AudioSource", 0, 0, 0, clip, true,
                                                      true, false);
    source->clip = clip;
    if (clip && !source->isPlaying() && source->isActiveAndEnabled()) source->play();
    audioSource = source;
  }

  if (groundParticles) {
    tx::SceneObject* dust = tx::engine().instantiate(*groundParticles, self.transform().position(),
                                                     self.transform().rotation(), &self.transform());
    if (dust) {
      emission = dust->getComponent<tx::ParticleSystem>();
      // The dust stays off until SkidMarks sees the wheel slip.
      if (emission) emission->stop();
    }
  }

  // The controller's list has to be filled before this runs, since a wheel not yet in it is left
  // out of the comparison in isSkidding.
  allWheelColliders.clear();
  if (carController)
    for (auto& w : carController->allWheelColliders)
      if (w && w.get() != this) allWheelColliders.push_back(w);
  wheelCollider->setWheelDampingRate(1.0f);
  initialized = true;
}

bool Zelk_WheelCollider::queryGround() {
  isGround = wheelCollider && wheelCollider->getGroundHit(wheelHit);
  // Clearing the hit on a miss keeps the slip of the last contact from laying marks or raising
  // dust while the wheel is in the air.
  if (!isGround) wheelHit = tx::WheelHit{};
  return isGround;
}

void Zelk_WheelCollider::writeCurves() {
  if (!wheelCollider) return;
  wheelCollider->setForwardFriction(forwardFrictionCurve);
  wheelCollider->setSidewaysFriction(sidewaysFrictionCurve);
}

// Judged by the controller's references, not by the object's name as isBackWheel is.
bool Zelk_WheelCollider::isFrontWheel() const {
  return carController && (carController->FrontLeftWheelCollider.get() == this ||
                           carController->FrontRightWheelCollider.get() == this);
}

void Zelk_WheelCollider::FixedUpdateThis() {
  if (!initialized || !wheelCollider) return;
  steerAngle = wheelCollider->steerAngle();
  rpm = wheelCollider->rpm();
  float scale = carController ? carController->transform().lossyScale().y : 1.0f;
  // At rpm 500, radius 0.35, scale 1 and no slip this gives about 62.5; a forward slip of 1 takes
  // it down by a quarter to about 46.9.
  wheelRPMToSpeed =
      rpm * wheelCollider->radius() * 0.357f * tx::lerp(1.0f, 0.75f, wheelHit.forwardSlip) * scale;
  // Comes before Audio because it refreshes the totalSlip that Audio reads.
  if (isBackWheel) SkidMarks(wheelHit);
  Frictions();
  if (carController && !carController->AIController) Audio();
}

// Starts from the stored baseline at every step, so the traction factor does not compound: with
// baseline 1 and factor 0.8 the sideways stiffness stays 0.8 however many steps pass.
void Zelk_WheelCollider::Frictions() {
  forwardFrictionCurve.stiffness = orgForwardStiffness;
  sidewaysFrictionCurve.stiffness = orgSidewaysStiffness * tractionHelpedSidewaysStiffness;
  if (carController && carController->behaviorType == BehaviorType::Drift) Drift();
  writeCurves();
}

void Zelk_WheelCollider::Drift() {
  if (!rigid) return;
  tx::Vec3 local = rigid->transform().inverseTransformDirection(rigid->velocity());
  // local.x is the body's sideways speed. At 4, s is 1.072 and with the default limits all the
  // values drop to their floors: forward 0.1 and sideways 0.6 at the front, 0.75 and 0.5 at the
  // rear. The rear keeps its drive but holds less sideways than the front, so the tail can swing
  // out.
  float s = local.x * local.x * 0.067f;
  const bool front = isFrontWheel();
  const float fwdFloor = front ? 0.1f : 0.75f;
  const float sideFloor = front ? 0.6f : 0.5f;
  forwardFrictionCurve.extremumValue = tx::clamp(1.0f - s, fwdFloor, maxForwardStiffness);
  forwardFrictionCurve.asymptoteValue = tx::clamp(0.75f - s * 0.5f, fwdFloor, minForwardStiffness);
  sidewaysFrictionCurve.extremumValue = tx::clamp(1.0f - s, sideFloor, maxSidewaysStiffness);
  sidewaysFrictionCurve.asymptoteValue = tx::clamp(0.75f - s * 0.5f, sideFloor, minSidewaysStiffness);
}

void Zelk_WheelCollider::SkidMarks(const tx::WheelHit& hit) {
  wheelSlipAmountSideways = std::fabs(hit.sidewaysSlip);
  wheelSlipAmountForward = std::fabs(hit.forwardSlip);
  // Forward slip counts half: 0.5 forward and 0.3 sideways make 0.55.
  totalSlip = wheelSlipAmountForward * 0.5f + wheelSlipAmountSideways;
  const bool slipping = wheelSlipAmountSideways > 0.2f || wheelSlipAmountForward > 0.45f;
  const float speed = rigid ? rigid->velocity().length() : 0.0f;
  if (slipping && speed > 20.0f && skidmarks) {
    // The mark is placed two time steps of travel ahead of the contact point; at speed 30 and a
    // step of 0.02 that is 1.2 units.
    tx::Vec3 at = hit.point + rigid->velocity() * (2.0f * tx::clock().deltaTime);
    lastSkidmark = skidmarks->AddSkidMark(
        at, hit.normal, 0.5f * wheelSlipAmountSideways + 0.5f * wheelSlipAmountForward, lastSkidmark);
  } else {
    // Forgetting the last section makes the next slide begin a new strip, where keeping it would
    // draw a mark across the gap.
    lastSkidmark = -1;
  }
  if (emission) {
    if (slipping && !emission->isPlaying())
      emission->play();
    else if (!slipping && emission->isPlaying())
      emission->stop();
  }
}

// The comparison is strict, so wheels that tie for the highest slip all count as the loudest.
bool Zelk_WheelCollider::isSkidding() const {
  for (auto& w : allWheelColliders)
    if (w && w->totalSlip > totalSlip) return true;
  return false;
}

void Zelk_WheelCollider::Audio() {
  if (!audioSource) return;
  tx::AudioSource& s = *audioSource;
  const float dt = tx::clock().deltaTime;
  if (!isSkidding() && totalSlip > 0.2f) {
    if (!s.isPlaying() && s.clip && s.isActiveAndEnabled()) s.play();
    if (rigid && rigid->velocity().length() > 1.0f) {
      // With a step of 0.02 the volume closes a tenth of the gap to its target each time, which
      // avoids clicks. The pitch follows the volume down, from 1 when silent to 0.8 at full.
      s.volume = tx::lerp(s.volume, tx::lerp(0.0f, 1.0f, totalSlip), dt * 5.0f);
      s.pitch = tx::lerp(1.0f, 0.8f, s.volume);
    }
  } else {
    s.volume = tx::lerp(s.volume, 0.0f, dt * 5.0f);
  }
}

void Zelk_WheelCollider::WheelAlign() {
  if (!wheelModel || !wheelCollider) return;
  // One turn a minute is 6 degrees a second, so rpm 600 over 0.02 seconds adds 72 degrees.
  wheelRotation += rpm * 6.0f * tx::clock().deltaTime;
  // Keeps the angle small, since a float that grew without end would lose the precision of each
  // small addition. The sign survives, so reverse spin still works.
  wheelRotation = std::fmod(wheelRotation, 360.0f);
  tx::Quat base = wheelCollider->transform().rotation();
  wheelModel->transform().setRotation(base *
                                      tx::Quat::euler(wheelRotation, wheelCollider->steerAngle(), base.z));
}

tx::WheelFrictionCurve Zelk_WheelCollider::SetFrictionCurves(const tx::WheelFrictionCurve& curve,
                                                             float extremumSlip, float extremumValue,
                                                             float asymptoteSlip, float asymptoteValue) {
  tx::WheelFrictionCurve c = curve;
  c.extremumSlip = extremumSlip;
  c.extremumValue = extremumValue;
  c.asymptoteSlip = asymptoteSlip;
  c.asymptoteValue = asymptoteValue;
  return c;
}

void Zelk_WheelCollider::applyShape(float fwdExS, float fwdExV, float fwdAsS, float fwdAsV, float sideExS,
                                    float sideExV, float sideAsS, float sideAsV) {
  forwardFrictionCurve = SetFrictionCurves(forwardFrictionCurve, fwdExS, fwdExV, fwdAsS, fwdAsV);
  sidewaysFrictionCurve = SetFrictionCurves(sidewaysFrictionCurve, sideExS, sideExV, sideAsS, sideAsV);
}

namespace {
// Moves the collider's own distance only when it lies outside the range: for Racing, 0.1 becomes
// 0.25 and 0.5 stays.
void forcePoint(tx::WheelCollider* wc, float lo, float hi) {
  if (wc) wc->setForceAppPointDistance(tx::clamp(wc->forceAppPointDistance(), lo, hi));
}
}  // namespace

void Zelk_WheelCollider::SetSimulator() {
  applyShape(0.2f, 1.0f, 0.8f, 0.75f, 0.25f, 1.0f, 0.5f, 0.75f);
  forcePoint(wheelCollider.get(), 0.1f, 1.0f);
}

void Zelk_WheelCollider::SetRacing() {
  applyShape(0.2f, 1.0f, 0.8f, 0.75f, 0.3f, 1.0f, 0.25f, 0.75f);
  forcePoint(wheelCollider.get(), 0.25f, 1.0f);
}

void Zelk_WheelCollider::SetSemiArcade() {
  applyShape(0.2f, 2.0f, 2.0f, 2.0f, 0.25f, 2.0f, 2.0f, 2.0f);
  forcePoint(wheelCollider.get(), 0.35f, 1.0f);
}

void Zelk_WheelCollider::SetDrift() {
  applyShape(0.25f, 1.0f, 0.8f, 0.5f, 0.4f, 1.0f, 0.5f, 0.75f);
  forcePoint(wheelCollider.get(), 0.1f, 1.0f);
  if (carController && carController->_wheelTypeChoise == Zelk_CarControllerV3::WheelType::FWD) {
    tx::Log::error("Current behavior mode is ''Drift'', but your vehicle named " +
                   carController->object().name +
                   " was FWD. You have to use RWD, AWD, or BIASED to rear wheels. Setting it to *RWD* now. ");
    // The change is made on the shared controller, so the car's remaining wheels find RWD during
    // their own Init and do not log the error again.
    carController->_wheelTypeChoise = Zelk_CarControllerV3::WheelType::RWD;
  }
}

void Zelk_WheelCollider::SetFun() {
  applyShape(0.2f, 2.0f, 2.0f, 2.0f, 0.25f, 2.0f, 2.0f, 2.0f);
  if (wheelCollider) wheelCollider->setForceAppPointDistance(0.0f);
}

void Zelk_WheelCollider::SetCustom() {
  forwardFrictionCurve = SetFrictionCurves(forwardFrictionCurve, 0.2f, 1.0f, 0.8f, 0.75f);
  sidewaysFrictionCurve = SetFrictionCurves(forwardFrictionCurve, 0.2f, 1.0f, 0.8f, 0.75f);
  if (wheelCollider) wheelCollider->setForceAppPointDistance(0.0f);
}

// Audio starts the source only while it is active and enabled, so a muted one is not restarted by
// the next slide.
void Zelk_WheelCollider::SetAudioMute() {
  if (audioSource) audioSource->setEnabled(false);
}

void Zelk_WheelCollider::WheelHight() {
  // Init does not run in the garage, so the collider may have to be fetched here.
  tx::WheelCollider* wc = wheelCollider ? wheelCollider.get() : getComponent<tx::WheelCollider>();
  if (!wc || !wheelModel) return;
  const tx::Transform& t = wc->transform();
  const float scale = transform().localScale().y;
  const tx::Vec3 up = t.up();
  const tx::Vec3 centre = t.transformPoint(wc->center());
  // The ray covers the fully extended suspension plus the radius, the lowest point the tyre can
  // touch: 0.2 and 0.35 at scale 1 reach 0.55.
  const float reach = (wc->suspensionDistance() + wc->radius()) * scale;
  tx::Transform& mesh = wheelModel->transform();

  tx::PhysicsWorld* world = object().scene() ? &object().scene()->extension<tx::PhysicsWorld>() : nullptr;
  std::optional<tx::RaycastHit> hit;
  if (world) {
    // Ground is static; the car's own colliders (static while its body is off) and triggers are not.
    hit = world->raycast(centre, -up, reach, tx::kDefaultRaycastLayers, tx::QueryTriggers::Ignore,
                         tx::QueryBodies::Ignore);
    if (hit && hit->collider && hit->collider->transform().isChildOf(*transform().root())) hit.reset();
  }
  if (hit) {
    mesh.setPosition(hit->point + up * (wc->radius() * scale));
  } else {
    // Without ground the mesh eases towards full droop, by 16 percent of the gap for a frame of
    // 0.016 seconds, whereas a hit places it at once.
    tx::Vec3 rest = centre - up * (wc->suspensionDistance() * scale);
    mesh.setPosition(tx::Vec3::lerp(mesh.position(), rest, tx::clock().deltaTime * 10.0f));
  }
}
