// Pedals, engine, torque curves, gearbox and clutch of Zelk_CarControllerV3.
#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "game/vehicles/Zelk_WheelCollider.h"

namespace {

// Tangents that keep the curve inside the range of each pair of neighbouring keys (no overshoot), and
// smooth where the curve keeps rising or falling.
tx::AnimationCurve monotoneCurve(const tx::AnimationCurve& source) {
  std::vector<tx::Keyframe> keys = source.keys();
  const size_t n = keys.size();
  // One key has no neighbour to take a slope from, so the curve is returned unchanged.
  if (n < 2) return source;
  // Key times must rise strictly, because the gap between neighbours is the divisor.
  std::vector<float> slope(n - 1);
  for (size_t i = 0; i + 1 < n; ++i)
    slope[i] = (keys[i + 1].value - keys[i].value) / (keys[i + 1].time - keys[i].time);
  // End keys take their only slope, and peaks, dips and flat stretches get 0. Elsewhere the
  // harmonic mean leans to the gentler side: slopes 1 and 3 give 1.5, not 2.
  for (size_t i = 0; i < n; ++i) {
    float t;
    if (i == 0)
      t = slope[0];
    else if (i == n - 1)
      t = slope[n - 2];
    else if (slope[i - 1] * slope[i] <= 0.0f)
      t = 0.0f;
    else
      t = 2.0f * slope[i - 1] * slope[i] / (slope[i - 1] + slope[i]);
    keys[i].inTangent = t;
    keys[i].outTangent = t;
  }
  return tx::AnimationCurve(std::move(keys));
}

}  // namespace

// With the full automatic the pedals swap in reverse, so the brake pedal drives the car backwards.
// Manual and semi-automatic keep them as they are. A shift in progress cuts the gas in every mode.
void Zelk_CarControllerV3::SetGasInput() {
  if (!automaticGear || semiAutomaticGear) {
    _gasinput = (changingGear || cutGas) ? 0.0f : tx::clamp01(gasInput);
    return;
  }
  if (changingGear || cutGas)
    _gasinput = 0.0f;
  else
    _gasinput = direction == 1 ? tx::clamp01(gasInput) : tx::clamp01(brakeInput);
}

// Mirror of SetGasInput, except that a shift does not release the brakes and cutGas does so only
// with the full automatic.
void Zelk_CarControllerV3::SetBrakeInput() {
  if (!automaticGear || semiAutomaticGear) {
    __brakeinput = tx::clamp01(brakeInput);
    return;
  }
  if (cutGas)
    __brakeinput = 0.0f;
  else
    __brakeinput = direction == 1 ? tx::clamp01(brakeInput) : tx::clamp01(gasInput);
}

void Zelk_CarControllerV3::Engine() {
  const float fixedDt = tx::clock().fixedDeltaTime;
  // With 40 degrees at rest and 15 at 100 km/h, the lock at 50 km/h is 27.5. A reference speed of
  // 0 picks the high-speed lock and avoids the division.
  steerAngle =
      tx::lerp(orgSteerAngle, highspeedsteerAngle,
               highspeedsteerAngleAtspeed != 0.0f ? CurrentSpeed / highspeedsteerAngleAtspeed : 1.0f);

  sleepingRigid = rigid->velocity().length() < 0.01f && std::fabs(steerInput) < 0.01f &&
                  std::fabs(_gasinput) < 0.01f && rigid->angularVelocity().length() < 0.01f;

  // Engine speed follows the driven wheels while the clutch holds, the pedal while it slips.
  float rearSpeed = (RearLeftWheelCollider ? RearLeftWheelCollider->wheelRPMToSpeed : 0.0f) +
                    (RearRightWheelCollider ? RearRightWheelCollider->wheelRPMToSpeed : 0.0f);
  float gearTop =
      currentGear >= 0 && currentGear < static_cast<int>(gearSpeed.size()) ? gearSpeed[currentGear] : 0.0f;
  // Mean rear wheel speed as a share of the gear's top speed: 66 km/h in a gear that tops out at
  // 88 gives 0.75. The direction factor makes it positive in reverse too.
  float wheelShare = gearTop > 0.0f ? rearSpeed * static_cast<float>(direction) * 0.5f / gearTop : 0.0f;
  float throttle =
      tx::clamp01(tx::clamp01((1.0f - clutchInput) * wheelShare) + _gasinput * clutchInput + idleInput);
  // Moves at most 100 rpm per step at engineInertia 1, so a larger value revs faster. The 1.1 lets
  // a 7000 rpm engine reach 7700.
  rawEngineRPM =
      tx::clamp(tx::moveTowards(rawEngineRPM, maxEngineRPM * 1.1f * throttle, engineInertia * 100.0f), 0.0f,
                maxEngineRPM * 1.1f);
  engineRPM = tx::lerp(
      engineRPM, rawEngineRPM,
      tx::lerp(5.0f * fixedDt, 50.0f * fixedDt, maxEngineRPM > 0 ? rawEngineRPM / maxEngineRPM : 0.0f));

  // Reverse gate.
  if (autoReverse) {
    // GearBox reads this gate before it selects reverse.
    canGoReverseNow = true;
  } else {
    float forward = transform().inverseTransformDirection(rigid->velocity()).z;
    // Braking while rolling forward closes the gate, and it reopens only with the brake nearly
    // released below 5 km/h. Braking to a halt with the pedal held therefore does not run on into
    // reverse. Between these cases the last state stands.
    if (__brakeinput < 0.1f && CurrentSpeed < 5.0f)
      canGoReverseNow = true;
    else if (__brakeinput > 0.0f && forward > 1.0f)
      canGoReverseNow = false;
  }

  // Above the top speed the drive torque is simply cut; no brake is applied.
  float torque = CurrentSpeed <= maxspeed && engineRunning ? engineTorque : 0.0f;
  if (RearLeftWheelCollider) ApplyMotorTorque(*RearLeftWheelCollider, torque);
  if (RearRightWheelCollider) ApplyMotorTorque(*RearRightWheelCollider, torque);

  EngineSound();
}

float Zelk_CarControllerV3::evaluateTorqueCurve(float wheelSpeed) const {
  // A gear without a curve gives multiplier 0, hence no drive, instead of an out-of-range read.
  if (currentGear < 0 || currentGear >= static_cast<int>(engineTorqueCurve.size())) return 0.0f;
  return engineTorqueCurve[static_cast<size_t>(currentGear)].evaluate(wheelSpeed);
}

void Zelk_CarControllerV3::ApplyMotorTorque(Zelk_WheelCollider& wc, float torque) {
  if (!wc.wheelCollider) return;
  const float dir = static_cast<float>(direction);
  // Multiplying by the direction lets reverse read the curve of gear 0 at positive speeds.
  float c = evaluateTorqueCurve(wc.wheelRPMToSpeed * dir);
  // Full gas, clutch 0, 3000 Nm, multiplier 0.5 and reverse give -1500. A clutch of 1 cuts the
  // drive.
  wc.wheelCollider->setMotorTorque(_gasinput * (1.0f - clutchInput) * torque * c * dir);
}

void Zelk_CarControllerV3::TorqueCurve() {
  // maxspeed is the only rebuild trigger: changing totalGears or gearSpeed alone has no effect
  // here. The AI nitro changes maxspeed, so it causes a rebuild, which also puts the car back in
  // gear 0.
  if (defMaxSpeed == maxspeed) return;
  if (totalGears < 1) {
    tx::Log::error("You are trying to set your vehicle gear to 0 or below! Why you trying to do this???");
    totalGears = 1;
    // Leaves defMaxSpeed unchanged, so the next call builds the curves with the one gear.
    return;
  }
  const int n = totalGears;
  engineTorqueCurve.assign(static_cast<size_t>(n), tx::AnimationCurve{tx::Keyframe(0.0f, 1.0f)});
  currentGear = 0;
  if (autoGenerateTargetSpeedsForChangingGear) {
    gearSpeed.assign(static_cast<size_t>(n), 0.0f);
    // Even steps: 220 km/h over 5 gears gives 44, 88, 132, 176 and 220.
    for (int i = 0; i < n; ++i) gearSpeed[static_cast<size_t>(i)] = maxspeed * static_cast<float>(i + 1) / n;
  } else if (static_cast<int>(gearSpeed.size()) != n) {
    tx::Log::error("car '" + object().name + "' has " + std::to_string(gearSpeed.size()) +
                   " gear speeds for " + std::to_string(n) +
                   " gears; the missing ones are spread up to its top speed");
    // The old size must be kept before resizing, to know which entries to fill: three speeds for
    // five gears at 220 km/h get 176 and 220 added. Surplus speeds are dropped.
    size_t had = gearSpeed.size();
    gearSpeed.resize(static_cast<size_t>(n));
    for (size_t i = had; i < gearSpeed.size(); ++i) gearSpeed[i] = maxspeed * static_cast<float>(i + 1) / n;
  }

  for (int i = 0; i < n; ++i) {
    tx::AnimationCurve& curve = engineTorqueCurve[static_cast<size_t>(i)];
    const float top = gearSpeed[static_cast<size_t>(i)];
    // First gear pulls fully up to a third of its top speed, then fades to 0 at the top.
    if (i == 0) {
      curve.addKey(top / 3.0f, 1.0f);
      curve.addKey(top, 0.0f);
    } else {
      // Gear index 2 of 5 at 220 km/h gets 0.1 at rest, 0.7 at 88, 0.1 at its top of 132 and -3 at
      // 264, so over-revving a gear with the gas down slows the car.
      const float fi = static_cast<float>(i);
      curve.moveKey(0, tx::Keyframe(0.0f, tx::lerp(0.25f, 0.0f, (fi + 1.0f) / n)));
      curve.addKey(maxspeed * fi / n, tx::lerp(1.0f, 0.25f, fi / n));
      curve.addKey(top, 0.1f);
      curve.addKey(top * 2.0f, -3.0f);
    }
    // Tangents depend on the neighbouring keys, so this has to follow the last key.
    curve = monotoneCurve(curve);
  }
  defMaxSpeed = maxspeed;
  ++torqueCurveBuilds_;
}

void Zelk_CarControllerV3::GearBox() {
  const float forward = rigid ? transform().inverseTransformDirection(rigid->velocity()).z : 0.0f;
  // Reads the raw pedals, not the swapped ones: holding the brake keeps the car in reverse, and
  // letting it go selects first gear again once the car is slower than 1 m/s backwards.
  if (!AIController && automaticGear && !semiAutomaticGear && !changingGear) {
    if (brakeInput > 0.9f && forward < 1.0f && canGoReverseNow && direction != -1)
      ChangingGear(-1);
    else if (brakeInput < 0.1f && forward > -1.0f && direction == -1)
      ChangingGear(0);
  }
  if (!automaticGear) return;
  const float flRpm = FrontLeftWheelCollider ? FrontLeftWheelCollider->rpm : 0.0f;
  const int gears = static_cast<int>(gearSpeed.size());
  // Shifts up at 70% of the current gear's top and down below 50% of the lower gear's. With tops
  // 44 and 88, first goes up at 30.8 km/h and second comes down below 22, and the gap stops the
  // box from hunting.
  if (currentGear < totalGears - 1 && currentGear < gears && !changingGear &&
      CurrentSpeed >= gearSpeed[static_cast<size_t>(currentGear)] * 0.7f && flRpm > 0.0f &&
      (!semiAutomaticGear || direction != -1))
    ChangingGear(currentGear + 1);
  if (currentGear > 0 && currentGear - 1 < gears && !changingGear &&
      CurrentSpeed < gearSpeed[static_cast<size_t>(currentGear - 1)] * 0.5f && direction != -1)
    ChangingGear(currentGear - 1);
}

void Zelk_CarControllerV3::ChangingGear(int gear) { startRoutine(ChangingGearRoutine(gear), "ChangingGear"); }

tx::Routine Zelk_CarControllerV3::ChangingGearRoutine(int gear) {
  changingGear = true;
  // changingGear stays true across this frame with the old gear still in, which is what cuts the
  // gas and opens the clutch.
  co_await tx::nextFrame();
  // Reverse has no gear index of its own: it is gear 0 with direction -1.
  if (gear == -1) {
    currentGear = 0;
    direction = -1;
  } else {
    currentGear = gear;
    direction = 1;
  }
  changingGear = false;
}

void Zelk_CarControllerV3::Clutch() {
  const float dt = tx::clock().deltaTime;
  // Extra throttle that holds the idle: 1 at 0 rpm, 0.5 at 500 and 0 at 1000 with the default
  // minimum. Engine adds it to the pedal.
  idleInput = engineRunning ? tx::lerp(1.0f, 0.0f, minEngineRPM > 0 ? engineRPM / minEngineRPM : 1.0f) : 0.0f;
  if (!cutGas) {
    if (CurrentSpeed > 10.0f) {
      clutchInput = tx::lerp(clutchInput, changingGear ? 1.0f : 0.0f, dt * 10.0f);
    } else {
      float rear = (RearLeftWheelCollider ? RearLeftWheelCollider->wheelRPMToSpeed : 0.0f) +
                   (RearRightWheelCollider ? RearRightWheelCollider->wheelRPMToSpeed : 0.0f);
      // Without gas the clutch opens fully so the engine can idle at rest. Full gas from
      // standstill aims at 0.2, falling to 0 at a mean rear speed of 10; half gas at standstill
      // aims at 0.6.
      float target = tx::lerp(1.0f, tx::lerp(0.2f, 0.0f, rear * 0.5f / 10.0f), std::fabs(_gasinput));
      clutchInput = tx::lerp(clutchInput, target, dt * 50.0f);
    }
  }
  // Comes after the easing so that it overrides it at once; a full clutch takes the motor torque
  // off the wheels.
  if (cutGas || handbrakeInput >= 0.1f) clutchInput = 1.0f;
  clutchInput = tx::clamp01(clutchInput);
}
