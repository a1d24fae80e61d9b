// Brakes, anti-roll bars, the steering aids, the grid hold and roll-over recovery.
#include <cmath>

#include "tests/game/vehicles/vehicle_fixture.h"

using namespace vtest;

namespace {

// Every test starts with the same settled player car. Most then set inputs, slip or velocity by
// hand and call a single aid method directly, so the result can be read before a physics step
// changes it.
class Aids : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    car = spawnPlayer(2);
    // A fatal failure in SetUp makes gtest skip the test body, which is why the tests use the car
    // without checking it.
    ASSERT_NE(car, nullptr);
    seconds(0.5f);
  }
  Zelk_CarControllerV3* car = nullptr;
};

TEST_F(Aids, AbsReleasesAWheelOnceItsForwardSlipReachesTheThreshold) {
  // The product of the slip's size and the torque, the torque capped at 1, is held against 0.35.
  // With a torque of 0.5, slip 0.5 gives 0.25 and keeps the brake, while slip 0.7 gives 0.35 and
  // releases it.
  struct Case {
    bool abs;
    float slip, brake, expected;
  } cases[] = {{true, 0.34f, 2000, 2000}, {true, 0.35f, 2000, 0},
               {true, -0.6f, 2000, 0},    {false, 0.9f, 2000, 2000},
               {true, 0.5f, 0.5f, 0.5f},  {true, 0.7f, 0.5f, 0}};  // a torque below 1 scales the test
  Zelk_WheelCollider& w = *car->FrontLeftWheelCollider;
  for (const Case& c : cases) {
    car->ABS = c.abs;
    w.wheelHit.forwardSlip = c.slip;
    car->ApplyBrakeTorque(w, c.brake);
    EXPECT_EQ(w.wheelCollider->brakeTorque(), c.expected) << "ABS " << c.abs << ", slip " << c.slip;
  }
}

TEST_F(Aids, BrakingSplitsFrontAndRearAndTheHandbrakeHoldsTheRear) {
  // ABS is off so that wheel slip cannot zero the torques compared here.
  car->ABS = false;
  car->brakeInput = 1.0f;
  car->SetBrakeInput();
  car->Braking();
  EXPECT_EQ(car->FrontLeftWheelCollider->wheelCollider->brakeTorque(), car->brakeTorque);
  EXPECT_EQ(car->RearRightWheelCollider->wheelCollider->brakeTorque(), car->brakeTorque * 0.5f);
  // The torques from the full braking above stay on the wheels. The handbrake pass rewrites the
  // rear ones only, so the front check below depends on this order.
  car->brakeInput = 0.0f;
  car->handbrakeInput = 0.5f;
  car->SetBrakeInput();
  car->Braking();
  EXPECT_EQ(car->RearLeftWheelCollider->wheelCollider->brakeTorque(), car->brakeTorque * 0.75f);
  EXPECT_EQ(car->FrontLeftWheelCollider->wheelCollider->brakeTorque(), car->brakeTorque)
      << "the front wheels keep what they had";
}

TEST_F(Aids, BrakesStopACarFrom100WithoutReversingIt) {
  car->gasInput = 1.0f;
  // The guard ends each loop after 1000 steps, 20 s, so a car that never gets to the speed cannot
  // hang the test.
  int guard = 0;
  while (car->CurrentSpeed < 100 && guard++ < 1000) step(1);
  car->gasInput = 0.0f;
  car->brakeInput = 0.6f;  // below the reverse threshold
  tx::Vec3 from = car->transform().position();
  guard = 0;
  while (car->CurrentSpeed > 0.5f && guard++ < 1000) step(1);
  float distance = tx::Vec3::distance(from, car->transform().position());
  // From 100 km/h, 27.8 m/s, stopping in 90 m means about 4.3 m/s² and stopping in 25 m about 15.4
  // m/s².
  EXPECT_LT(distance, 90.0f);
  EXPECT_GT(distance, 25.0f);
  // The brake stays pressed for another second at standstill, so a switch to reverse would show in
  // the speed and the direction.
  seconds(1.0f);
  EXPECT_LT(car->CurrentSpeed, 0.5f);
  EXPECT_EQ(car->direction, 1);
  EXPECT_GT(std::fabs(car->transform().forward().z), 0.99f) << "it stopped straight";
}

TEST_F(Aids, EspBrakesTheOuterFrontWheelOnlyWhenBothAxlesSlide) {
  car->ABS = false;
  auto& fl = *car->FrontLeftWheelCollider;
  auto& fr = *car->FrontRightWheelCollider;
  struct Case {
    float front, rear;  // summed sideways slip per axle, split evenly
    float flBrake, frBrake;
  } cases[] = {{0.3f, 0.4f, 0, 0.2f}, {-0.3f, -0.4f, 0.2f, 0}, {0.2f, 0.4f, 77, 77}, {0.3f, 0.2f, 77, 77}};
  for (const Case& c : cases) {
    // 77 is a marker torque. It must survive when only one axle passes its limit; when both do,
    // one front wheel gets 0.2 of brakeTorque and the other 0, so neither keeps the marker.
    for (auto* w : car->wheelsInOrder()) w->wheelCollider->setBrakeTorque(77);
    fl.wheelHit.sidewaysSlip = fr.wheelHit.sidewaysSlip = c.front * 0.5f;
    car->RearLeftWheelCollider->wheelHit.sidewaysSlip = car->RearRightWheelCollider->wheelHit.sidewaysSlip =
        c.rear * 0.5f;
    car->ESPCheck(0, 0);
    // Expected values above 1 are torques as they stand, smaller ones are shares of brakeTorque.
    EXPECT_NEAR(fl.wheelCollider->brakeTorque(), c.flBrake > 1 ? c.flBrake : car->brakeTorque * c.flBrake,
                1e-2f)
        << c.front << "/" << c.rear;
    EXPECT_NEAR(fr.wheelCollider->brakeTorque(), c.frBrake > 1 ? c.frBrake : car->brakeTorque * c.frBrake,
                1e-2f)
        << c.front << "/" << c.rear;
  }
}

TEST_F(Aids, TractionHelperLoosensAFrontWheelSteeringAgainstTheSlide) {
  car->tractionHelperStrength = 0.5f;
  car->rigid->setVelocity(car->transform().forward() * 20.0f + car->transform().right() * 5.0f);
  car->rigid->setAngularVelocity({0, 0.8f, 0});
  for (float steer : {-10.0f, 10.0f}) {
    car->FrontLeftWheelCollider->wheelCollider->setSteerAngle(steer);
    car->FrontRightWheelCollider->wheelCollider->setSteerAngle(steer);
    car->TractionHelper();
    // The slide angle is negative here, so steering 10 is against it and steering -10 is not.
    // Against it, the stiffness drops by strength times yaw rate: 1 - 0.5 * 0.8 = 0.6.
    const bool against = car->angle * steer < 0;
    EXPECT_FLOAT_EQ(car->FrontLeftWheelCollider->tractionHelpedSidewaysStiffness,
                    against ? 1.0f - 0.5f * 0.8f : 1.0f)
        << "steer " << steer << ", slide angle " << car->angle;
  }
  EXPECT_LT(car->angle, 0.0f) << "sliding to the right";
  // The last pass steered 10 and left the front wheel at 0.6, so a rear value of 1 shows that the
  // rear was left out.
  EXPECT_EQ(car->RearLeftWheelCollider->tractionHelpedSidewaysStiffness, 1.0f) << "front wheels only";
}

TEST_F(Aids, HelpersDoNothingInTheAirAndAntiRollPushesOnlyGroundedWheels) {
  car->rigid->setPosition({0, 30, 0});
  car->rigid->setUseGravity(false);
  car->rigid->setVelocity({0, 0, 20});
  step(2);
  for (auto* w : car->wheelsInOrder()) ASSERT_FALSE(w->isGround);
  car->rigid->setAngularVelocity({});  // the step that found the wheels airborne still had them grounded
  // Full steering would give the helper something to do on the ground, so unchanged velocities
  // come from the wheels being airborne.
  car->steerInput = 1.0f;
  car->ApplySteering(*car->FrontLeftWheelCollider);
  tx::Vec3 spin = car->rigid->angularVelocity();
  tx::Vec3 vel = car->rigid->velocity();
  car->SteerHelper();
  EXPECT_EQ(car->rigid->angularVelocity(), spin);
  EXPECT_EQ(car->rigid->velocity(), vel);

  // Airborne wheels count as fully extended and get no bar force: the body is not pushed.
  car->antiRollFrontHorizontal = car->antiRollRearHorizontal = car->antiRollVertical = 1e6f;
  car->AntiRollBars();
  car->steerInput = 0.0f;
  // The other aids are off for the step that follows, which leaves the bars as the force under
  // test.
  car->steeringHelper = car->tractionHelper = car->ESP = false;
  step(1);
  EXPECT_NEAR(car->rigid->velocity().y, 0.0f, 1e-4f);
  EXPECT_LT(car->rigid->angularVelocity().length(), 1e-4f);
}

TEST_F(Aids, SteeringHelperTurnsTheCarTowardsTheFrontWheels) {
  car->gasInput = 1.0f;
  int guard = 0;
  while (car->CurrentSpeed < 60 && guard++ < 1000) step(1);
  car->steerInput = 0.5f;
  car->ApplySteering(*car->FrontLeftWheelCollider);
  // The yaw is cleared right before the call, with no step between, so what is measured afterwards
  // comes from SteerHelper alone.
  car->rigid->setAngularVelocity({});
  car->SteerHelper();
  EXPECT_GT(car->rigid->angularVelocity().y, 0.0f) << "steering right yaws right";
}

TEST_F(Aids, GridHoldKeepsADisabledCarOnTheSpotUntilReleased) {
  car->Run(false);
  car->setEnabled(false);
  for (auto* w : car->wheelsInOrder()) EXPECT_EQ(w->wheelCollider->brakeTorque(), 10000.0f);
  // Something pushes the car while it waits on the grid.
  car->rigid->addForce({0, 0, 3000});
  seconds(1.0f);
  EXPECT_LT(car->rigid->velocity().length(), 0.3f);
  car->Run(true);
  // Checked while the car is still disabled, so the zeros come from Run and not from the driving
  // code.
  for (auto* w : car->wheelsInOrder()) EXPECT_EQ(w->wheelCollider->brakeTorque(), 0.0f);
  car->setEnabled(true);
  car->gasInput = 1.0f;
  seconds(2.0f);
  EXPECT_GT(car->CurrentSpeed, 20.0f);
}

TEST_F(Aids, StandingCarDoesNotCreep) {
  tx::Vec3 at = car->transform().position();
  seconds(5.0f);
  EXPECT_LT(tx::Vec3::distance(at, car->transform().position()), 0.02f);
  EXPECT_TRUE(car->sleepingRigid);
}

// A car held at a roll angle (all motion frozen) counts towards its reset only while it is over 60 degrees
// from upright; after more than a second its driver puts it back, and the timer starts again.
TEST_F(Aids, OverturnedCarIsResetAfterMoreThanOneSecond) {
  auto* driver = car->object().getComponent<Zelk_AICarController>();
  ASSERT_NE(driver, nullptr);
  int resets = 0;
  FakeRaceLinks links;
  links.hideCar = [&](Zelk_AICarController&) { ++resets; };
  RaceLinks::set(*tx::engine().activeScene(), &links);
  driver->isPolice = true;  // its RestPos then only reports to the traffic spawner: countable here

  // Roll is measured the short way round: 299 is 61 degrees from upright and counts, 300 is
  // exactly 60 and does not. At 120 the car is well over, but a kinematic body is not timed.
  struct Case {
    float roll;
    bool kinematic;
    bool resets;
  } cases[] = {{90, false, true},  {180, false, true},  {61, false, true}, {299, false, true},
               {59, false, false}, {300, false, false}, {0, false, false}, {120, true, false}};
  for (const Case& c : cases) {
    resets = 0;
    // Cleared for each case, or time gathered by the one before would bring the reset forward.
    car->resetTime = 0;
    // Frozen, the car hangs at its roll angle instead of dropping and righting itself.
    car->rigid->setConstraints(tx::RigidbodyConstraints::FreezeAll);
    car->rigid->setIsKinematic(c.kinematic);
    car->rigid->setRotation(tx::Quat::euler(0, 0, c.roll));
    car->rigid->setPosition({0, 3, 0});
    car->rigid->setVelocity({});
    seconds(1.0f);  // 50 frames of 0.02 s: exactly one second, not more
    EXPECT_EQ(resets, 0) << c.roll;
    // Two more frames bring the time to 1.04 s, past the limit.
    step(2);
    EXPECT_EQ(resets, c.resets ? 1 : 0) << "roll " << c.roll << (c.kinematic ? " kinematic" : "");
    if (c.resets) {
      EXPECT_LT(car->resetTime, 0.05f);
    }
  }
  // The scene holds a pointer to the local links, so it is unhooked before they go out of scope.
  RaceLinks::set(*tx::engine().activeScene(), nullptr);
}

}  // namespace
