/*
 * Drives one pooled traffic car along a lane and takes it off the road after a crash.
 * SetWayAndNextNode puts it into service, and onPhysicsStep then steers for nextNode and moves on
 * through AdvanceNode. A hit by a racing car sets crash, which switches the physics step from
 * driving to braking, and starts HideSequence, which ends by handing the car to its spawner. The
 * crash flag stays set until the next SetWayAndNextNode.
 */
#include "game/vehicles/AI_Traffic.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/LensFlare.h"
#include "game/common/Tag.h"
#include "game/shell/SoundManager.h"
#include "game/vehicles/EasyAISpawn.h"
#include "game/vehicles/TrafficWaysCotainer.h"

namespace {

// Unity-style SmoothStep from a to b: the parameter eased by 3t^2 - 2t^3.
float smoothStep(float a, float b, float t) {
  t = tx::clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return a + (b - a) * t;
}

}  // namespace

void AI_Traffic::onCreate() {
  panduan = true;
  // Keeps the lock at rest, because steerAngle is overwritten on each physics step.
  orgSteerAngle = steerAngle;
  if (!myRigidbody) myRigidbody = getComponent<tx::RigidBody>();
  if (!collider) collider = getComponent<tx::Collider>();
  if (myRigidbody && COM) myRigidbody->setCenterOfMass(transform().inverseTransformPoint(COM->transform().position()));
}

void AI_Traffic::SetWayAndNextNode(TrafficWaysCotainer& twc, int nextnode, bool zf) {
  crash = false;
  if (collider) collider->setIsTrigger(false);
  object().setActive(true);
  panduan = true;
  NodeWaysCotainer = &twc;
  nextNodeIndex = nextnode;
  ZF = zf;
  // An index outside the lane leaves nextNode empty; the car then drives on without aiming at or
  // advancing to a point.
  nextNode = nextnode >= 0 && nextnode < static_cast<int>(twc.waypoints.size())
                 ? twc.waypoints[static_cast<size_t>(nextnode)]
                 : tx::Ref<tx::SceneObject>();
}

void AI_Traffic::AdvanceNode() {
  if (!NodeWaysCotainer) return;
  const int n = static_cast<int>(NodeWaysCotainer->waypoints.size());
  if (n == 0) return;
  // The second modulo keeps a backward step in range: with 5 points, index 0 going back gives (-1
  // + 5) % 5 = 4.
  nextNodeIndex = ((nextNodeIndex + (ZF ? 1 : -1)) % n + n) % n;
  nextNode = NodeWaysCotainer->waypoints[static_cast<size_t>(nextNodeIndex)];
}

void AI_Traffic::onPhysicsStep() {
  if (!myRigidbody) return;
  speed = myRigidbody->velocity().length() * 3.6f;
  // Narrows the lock with speed: with the defaults, 50 km/h lies halfway between 30 and 10
  // degrees, giving 20.
  steerAngle = tx::lerp(orgSteerAngle, highspeedsteerAngle, speed / highspeedsteerAngleAtspeed);
  accel = speed >= maxSpeed ? 0.0f : 1.0f;
  myRigidbody->addForceAtPosition(transform().up() * kLiftForce, transform().position());

  tx::WheelCollider* rear[2] = {RR_wheelcollider.get(), RL_wheelcollider.get()};
  if (crash) {
    for (tx::WheelCollider* w : rear)
      if (w) {
        w->setMotorTorque(0.0f);
        w->setBrakeTorque(kCrashBrake);
      }
  } else {
    // A car back from the pool must not keep the brakes of its last crash.
    for (tx::WheelCollider* w : rear)
      if (w) {
        w->setMotorTorque(enginTorque * accel);
        w->setBrakeTorque(0.0f);
      }
    // An eased 0.2 is 0.104, so each step closes about a tenth of the gap. The angle used here is
    // the one found in the previous step.
    steer = smoothStep(steer, targetAngle / 40.0f, 0.2f);
    for (tx::WheelCollider* w : {FL_wheelcollider.get(), FR_wheelcollider.get()})
      if (w) w->setSteerAngle(steer * steerAngle);
    if (nextNode) {
      const tx::Vec3 local = transform().inverseTransformPoint(nextNode->transform().position());
      // A point 5 m to the side and 10 m ahead gives about 26.6 degrees; one behind the car is
      // held at 45 either way.
      targetAngle = tx::clamp(std::atan2(local.x, local.z) * tx::kRad2Deg, -45.0f, 45.0f);
      // panduan flips each driving step, so the distance is tested on every second one, as squares
      // to save the root.
      if (panduan && (nextNode->transform().position() - transform().position()).sqrLength() <
                         kNextNodeRadius * kNextNodeRadius)
        AdvanceNode();
    }
    panduan = !panduan;
  }

  // The warning lights pulse up and down here whether the car is driving or crashed.
  if (add) {
    t += kLightStep;
    if (t > kLightTop) add = false;
  } else {
    t -= kLightStep;
    if (t < 0.0f) add = true;
  }
  if (lenflareRight) lenflareRight->brightness = t;
  if (lenflareLeft) lenflareLeft->brightness = t;
}

void AI_Traffic::onCollisionEnter(const tx::Collision& collision) {
  if (!collision.collider) return;
  const tx::SceneObject* other = &collision.object();
  // An untagged collider may be just a part of a car, so the tag is then read from the object that
  // owns its rigid body.
  if (other->compareTag("Untagged") && collision.rigidbody) other = &collision.rigidbody->object();
  const bool player = other->compareTag(Tag::Player);
  if (!player && !other->compareTag(Tag::AI)) return;
  crash = true;
  startRoutine(HideSequence(), "HideSequence");
  if (player && SoundManager::Instance)
    SoundManager::Instance->PlayAudio(tx::Random::range(0, 2) == 0 ? MusicName::Horn1 : MusicName::Horn0);
}

tx::Routine AI_Traffic::HideSequence() {
  co_await tx::seconds(kHideDelay);
  for (int i = 0; i < kBlinks; ++i) {
    if (renderer) renderer->setActive(false);
    co_await tx::seconds(kBlinkHalf);
    if (renderer) renderer->setActive(true);
    co_await tx::seconds(kBlinkHalf);
  }
  // Going back to the pool deactivates the car, which ends any other hide sequence on it.
  if (easy_aiSpawn) easy_aiSpawn->HideCar(*this);
}
