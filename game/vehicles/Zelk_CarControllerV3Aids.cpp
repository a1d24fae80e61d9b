// Brakes, anti-roll bars, steering and the driving aids of Zelk_CarControllerV3.
#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "game/vehicles/Zelk_WheelCollider.h"

// Turns driver input and the tyre slip read from the wheels into brake torque, steering angles and
// corrective forces on the body. In the physics step the pedal brakes are set first, and the
// stability check later overwrites the front ones when both axles slide, so that order matters.
// Drift values are worked out before the steering that adds them. The steering helper then
// compares the front wheel angle just set with the car's turning. Brake torque set here passes one
// shared gate that drops it while a wheel slips too much.
void Zelk_CarControllerV3::Braking() {
  // Above 0.1 the handbrake replaces the foot brake entirely: with 2500 Nm and a full pull each
  // rear wheel gets 3750 Nm.
  if (handbrakeInput > 0.1f) {
    // The front wheels keep what they last had.
    float rear = brakeTorque * 1.5f * handbrakeInput;
    if (RearLeftWheelCollider) ApplyBrakeTorque(*RearLeftWheelCollider, rear);
    if (RearRightWheelCollider) ApplyBrakeTorque(*RearRightWheelCollider, rear);
    return;
  }
  // The rear wheels get half the front torque: pedal 0.8 of 2500 Nm gives 2000 in front and 1000
  // behind.
  float front = brakeTorque * tx::clamp01(__brakeinput);
  if (FrontLeftWheelCollider) ApplyBrakeTorque(*FrontLeftWheelCollider, front);
  if (FrontRightWheelCollider) ApplyBrakeTorque(*FrontRightWheelCollider, front);
  if (RearLeftWheelCollider) ApplyBrakeTorque(*RearLeftWheelCollider, front * 0.5f);
  if (RearRightWheelCollider) ApplyBrakeTorque(*RearRightWheelCollider, front * 0.5f);
}

void Zelk_CarControllerV3::ApplyBrakeTorque(Zelk_WheelCollider& wc, float brake) {
  if (!wc.wheelCollider) return;
  // clamp01 makes 1 of any torque from 1 Nm up, so in practice the forward slip alone decides:
  // slip 0.4 against a threshold of 0.35 releases the wheel for this step.
  if (ABS && std::fabs(wc.wheelHit.forwardSlip) * tx::clamp01(brake) >= ABSThreshold) brake = 0.0f;
  wc.wheelCollider->setBrakeTorque(brake);
}

void Zelk_CarControllerV3::AntiRollBars() {
  std::array<Zelk_WheelCollider*, 4> w = wheelsInOrder();
  // A wheel that is missing or off the ground counts as fully extended, travel 1.
  float travel[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool grounded[4] = {false, false, false, false};
  for (int i = 0; i < 4; ++i) {
    if (!w[i]) continue;
    grounded[i] = w[i]->queryGround();
    if (grounded[i] && w[i]->wheelCollider) {
      const tx::WheelCollider& wc = *w[i]->wheelCollider;
      float y = w[i]->transform().inverseTransformPoint(w[i]->wheelHit.point).y;
      float distance = wc.suspensionDistance();
      // Travel runs from 0 (compressed) to 1 (extended): contact 0.45 below the wheel's origin,
      // radius 0.35 and suspension distance 0.2 give 0.5.
      travel[i] = distance > 0.0f ? (-y - wc.radius()) / distance : 0.0f;
    }
  }
  // Each bar pushes the more compressed wheel of its pair down and the other up.
  auto bar = [&](int a, int b, float stiffness) {
    // With travel 0.2 at a, 0.8 at b and stiffness 5000, f is -3000: the body gets 3000 upwards at
    // a and 3000 downwards at b. The grounded checks also keep null wheels from being
    // dereferenced.
    float f = (travel[a] - travel[b]) * stiffness;
    if (grounded[a]) rigid->addForceAtPosition(w[a]->transform().up() * -f, w[a]->transform().position());
    if (grounded[b]) rigid->addForceAtPosition(w[b]->transform().up() * f, w[b]->transform().position());
  };
  bar(0, 1, antiRollFrontHorizontal);
  bar(2, 3, antiRollRearHorizontal);
  bar(0, 2, antiRollVertical);
  bar(1, 3, antiRollVertical);
}

void Zelk_CarControllerV3::DriftVariables() {
  float rrSlip = RearRightWheelCollider ? RearRightWheelCollider->wheelHit.sidewaysSlip : 0.0f;
  // Reads driftingNow before the next line renews it, so the angle starts one step after the
  // slide: a steady slip of 0.4 gives 0 first, then 0.3.
  driftAngle = CurrentSpeed > 1.0f && driftingNow ? rrSlip * 0.75f : 0.0f;
  driftingNow = std::fabs(rrSlip) > 0.25f;
}

void Zelk_CarControllerV3::ApplySteering(Zelk_WheelCollider& wc) {
  if (!wc.wheelCollider) return;
  // driftAngle is in units of steering input: lock 40, input 0.5 and drift 0.3 give 32 degrees.
  // Gear 0, which reverse also uses, gets no counter-steer.
  float a = applyCounterSteering && currentGear != 0 ? steerAngle * (steerInput + driftAngle)
                                                     : steerAngle * steerInput;
  wc.wheelCollider->setSteerAngle(tx::clamp(a, -steerAngle, steerAngle));
}

void Zelk_CarControllerV3::SteerHelper() {
  for (auto& w : allWheelColliders)
    if (w && w->wheelHit.normal == tx::Vec3::zero()) return;  // a wheel in the air
  if (!velocityDirection || !steeringDirection) return;

  const float fixedDt = tx::clock().fixedDeltaTime;
  const float forward = transform().inverseTransformDirection(rigid->velocity()).z;
  // Yaw rate in degrees per second, faded out near standstill and with its sign flipped when
  // rolling backwards.
  velocityAngle = rigid->angularVelocity().y * tx::clamp(forward, -1.0f, 1.0f) * 57.29578f;
  tx::Transform& vel = velocityDirection->transform();
  tx::Transform& steer = steeringDirection->transform();
  vel.setLocalRotation(tx::Quat::slerp(
      vel.localRotation(), tx::Quat::euler(0.0f, tx::clamp(velocityAngle / 3.0f, -45.0f, 45.0f), 0.0f),
      fixedDt * 20.0f));
  float frontSteer = FrontLeftWheelCollider && FrontLeftWheelCollider->wheelCollider
                         ? FrontLeftWheelCollider->wheelCollider->steerAngle()
                         : 0.0f;
  steer.setLocalRotation(tx::Quat::euler(0.0f, frontSteer, 0.0f));

  // Both frames hang from the car, so their local rotations compare the heading with the path.
  float sign = steer.localRotation().y > vel.localRotation().y ? 1.0f : -1.0f;
  // The angle has no sign, hence the separate sign above. Strength 0.25, 10 degrees apart and 10
  // m/s forward add 0.05 to the yaw rate per step.
  float a = tx::Quat::angle(steer.localRotation(), vel.localRotation());
  rigid->addRelativeTorque(tx::Vec3::up() * (steerHelperAngularVelStrength * sign * a *
                                             tx::clamp(forward, -10.0f, 10.0f) / 500.0f),
                           tx::ForceMode::VelocityChange);

  float yaw = transform().eulerAngles().y;
  // Skips the jump where yaw wraps from 359.8 to 0.3, which would otherwise swing the velocity
  // round. A normal 2 degree turn at strength 0.25 rotates the velocity by 0.25 degrees.
  if (std::fabs(oldRotation - yaw) < 10.0f) {
    float turn = (yaw - oldRotation) * steerHelperLinearVelStrength * 0.5f;
    rigid->setVelocity(tx::Quat::angleAxis(turn, tx::Vec3::up()) * rigid->velocity());
  }
  oldRotation = yaw;
}

void Zelk_CarControllerV3::TractionHelper() {
  tx::Vec3 up = transform().up();
  tx::Vec3 v = rigid->velocity();
  v = (v - up * v.dot(up)).normalized();
  // Signed angle in radians between the nose and the path in the car's own plane. The clamp keeps
  // rounding from pushing asin outside its domain.
  angle = -std::asin(tx::clamp(transform().forward().cross(v).dot(up), -1.0f, 1.0f));
  angularVelo = rigid->angularVelocity().y;
  for (Zelk_WheelCollider* w : {FrontLeftWheelCollider.get(), FrontRightWheelCollider.get()}) {
    if (!w) continue;
    float wheelSteer = w->wheelCollider ? w->wheelCollider->steerAngle() : 0.0f;
    // Front grip drops as the car spins faster: strength 0.25 at 2 rad/s leaves 0.5. It returns to
    // 1 once the signs agree or either is zero.
    w->tractionHelpedSidewaysStiffness =
        angle * wheelSteer < 0.0f ? 1.0f - tx::clamp01(tractionHelperStrength * std::fabs(angularVelo))
                                  : 1.0f;
  }
}

void Zelk_CarControllerV3::ESPCheck(float /*velocity*/, float /*steering*/) {
  frontSlip = (FrontLeftWheelCollider ? FrontLeftWheelCollider->wheelHit.sidewaysSlip : 0.0f) +
              (FrontRightWheelCollider ? FrontRightWheelCollider->wheelHit.sidewaysSlip : 0.0f);
  rearSlip = (RearLeftWheelCollider ? RearLeftWheelCollider->wheelHit.sidewaysSlip : 0.0f) +
             (RearRightWheelCollider ? RearRightWheelCollider->wheelHit.sidewaysSlip : 0.0f);
  // The sign of rearSlip picks the side: 0.5 with 2500 Nm and strength 0.5 puts 625 Nm on the
  // front right and 0 on the front left, replacing the pedal torque on both.
  if (std::fabs(frontSlip) >= ESPThreshold && std::fabs(rearSlip) >= ESPThreshold) {
    if (FrontLeftWheelCollider)
      ApplyBrakeTorque(*FrontLeftWheelCollider, brakeTorque * ESPStrength * std::max(0.0f, -rearSlip));
    if (FrontRightWheelCollider)
      ApplyBrakeTorque(*FrontRightWheelCollider, brakeTorque * ESPStrength * std::max(0.0f, rearSlip));
  }
}

void Zelk_CarControllerV3::DriftTorque() {
  // The rear left wheel alone decides whether the car counts as grounded for this extra yaw.
  if (!RearLeftWheelCollider || !RearLeftWheelCollider->isGround) return;
  rigid->addRelativeTorque(tx::Vec3::up() * (steerInput * _gasinput), tx::ForceMode::Acceleration);
}
