// Pedals, engine, torque curves, gearbox and clutch.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "tests/game/vehicles/vehicle_fixture.h"

using namespace vtest;

namespace {

class Drivetrain : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    car = spawnPlayer(0);
    ASSERT_NE(car, nullptr);
    seconds(0.5f);  // settled on its springs
  }
  tx::WheelCollider& wheel(const tx::Ref<Zelk_WheelCollider>& w) { return *w->wheelCollider; }
  Zelk_CarControllerV3* car = nullptr;
};

TEST_F(Drivetrain, SteeringLockNarrowsFrom40To15By100Kmh) {
  // The controller's defaults: 40 degrees at rest, 15 at 100 km/h and above.
  struct Case {
    float speed, lock;
  } cases[] = {{0, 40}, {50, 27.5f}, {100, 15}, {150, 15}, {300, 15}};
  ASSERT_EQ(car->orgSteerAngle, 40.0f);
  for (const Case& c : cases) {
    car->CurrentSpeed = c.speed;
    car->Engine();
    EXPECT_NEAR(car->steerAngle, c.lock, 1e-4f) << "at " << c.speed << " km/h";
    car->steerInput = 1.0f;
    car->ApplySteering(*car->FrontLeftWheelCollider);
    EXPECT_NEAR(wheel(car->FrontLeftWheelCollider).steerAngle(), c.lock, 1e-4f)
        << "full lock stays inside the limit";
  }
}

TEST_F(Drivetrain, MotorTorqueIsExactlyZeroAboveTopSpeed) {
  car->gasInput = 1.0f;
  seconds(3.0f);
  ASSERT_GT(car->CurrentSpeed, 40.0f);
  EXPECT_GT(wheel(car->RearLeftWheelCollider).motorTorque(), 0.0f);
  EXPECT_EQ(wheel(car->FrontLeftWheelCollider).motorTorque(), 0.0f) << "the front wheels are never driven";

  car->maxspeed = car->CurrentSpeed - 1.0f;
  step(1);
  EXPECT_GT(car->CurrentSpeed, car->maxspeed);
  EXPECT_EQ(wheel(car->RearLeftWheelCollider).motorTorque(), 0.0f);
  EXPECT_EQ(wheel(car->RearRightWheelCollider).motorTorque(), 0.0f);

  car->engineRunning = false;  // nor with the engine off, at any speed
  car->maxspeed = 400.0f;
  step(1);
  EXPECT_EQ(wheel(car->RearLeftWheelCollider).motorTorque(), 0.0f);
}

TEST_F(Drivetrain, HoldingTheBrakeAtRestShiftsIntoReverseAndBack) {
  car->brakeInput = 1.0f;
  step(1);
  EXPECT_TRUE(car->changingGear) << "the shift is under way";
  EXPECT_EQ(car->direction, 1);
  step(1);
  EXPECT_FALSE(car->changingGear);
  EXPECT_EQ(car->direction, -1);
  EXPECT_EQ(car->currentGear, 0);

  // In reverse the brake pedal drives backwards ...
  float pull = 0.0f;
  for (int i = 0; i < 50; ++i) {
    step(1);
    pull = std::min(pull, wheel(car->RearLeftWheelCollider).motorTorque());
  }
  EXPECT_LT(forwardSpeed(*car), -2.0f);
  EXPECT_LT(pull, 0.0f);
  // ... and the gas pedal brakes.
  car->brakeInput = 0.5f;
  car->gasInput = 1.0f;
  car->cutGas = false;  // (at full reverse pedal the rev limiter may be cutting)
  car->SetGasInput();
  car->SetBrakeInput();
  EXPECT_EQ(car->__brakeinput, 1.0f);
  EXPECT_EQ(car->_gasinput, 0.5f);

  // Brake released, gas pressed while rolling backwards faster than 1 m/s: the gas brakes, and the box
  // shifts to first only once the car is nearly stopped.
  car->gasInput = 1.0f;
  car->brakeInput = 0.0f;
  step(1);
  EXPECT_EQ(car->direction, -1);
  int guard = 0;
  while (car->direction == -1 && guard++ < 500) step(1);
  EXPECT_EQ(car->direction, 1);
  EXPECT_GT(forwardSpeed(*car), -1.0f) << "back to first only below 1 m/s backwards";
}

TEST_F(Drivetrain, AnAICarNeverShiftsIntoReverseThroughTheGearbox) {
  car->AIController = true;
  car->brakeInput = 1.0f;
  seconds(1.0f);
  EXPECT_EQ(car->direction, 1);
  EXPECT_FALSE(car->changingGear);
}

TEST_F(Drivetrain, UpshiftAt70PercentWithTheFrontWheelTurningDownshiftBelow50) {
  car->TorqueCurve();
  ASSERT_EQ(car->gearSpeed.size(), 5u);
  const float gs0 = car->gearSpeed[0], gs1 = car->gearSpeed[1];
  car->rigid->setIsKinematic(true);  // hold the car still: the test sets its speed by hand
  struct Case {
    int gear;
    float speed, frontRpm;
    int after;
  } cases[] = {
      {0, gs0 * 0.7f - 0.01f, 100, 0},  // just short of 70 %
      {0, gs0 * 0.7f, 100, 1},          // at 70 %
      {0, gs0 * 0.9f, 0, 0},            // front wheel not turning forwards
      {0, gs0 * 0.9f, -50, 0},          // or turning backwards
      {2, gs1 * 0.5f, 100, 2},          // holds at 50 % of the gear below
      {2, gs1 * 0.5f - 0.01f, 100, 1},  // shifts down just under it
      {1, gs0 * 0.2f, 100, 0},          // first gear floor
  };
  for (const Case& c : cases) {
    car->currentGear = c.gear;
    car->direction = 1;
    car->CurrentSpeed = c.speed;
    car->FrontLeftWheelCollider->rpm = c.frontRpm;
    car->GearBox();
    tx::engine().frame(0.0f);  // the shift lands one frame later
    EXPECT_FALSE(car->changingGear);
    EXPECT_EQ(car->currentGear, c.after)
        << "gear " << c.gear << " at " << c.speed << " km/h, front rpm " << c.frontRpm;
  }
}

TEST_F(Drivetrain, ShiftsThroughEveryGearUnderFullThrottle) {
  car->gasInput = 1.0f;
  std::vector<int> seen;
  for (int i = 0; i < 1500; ++i) {
    step(1);
    if (seen.empty() || seen.back() != car->currentGear) seen.push_back(car->currentGear);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(Drivetrain, HandbrakeOpensTheClutchSoNoTorqueReachesTheWheels) {
  car->gasInput = 1.0f;
  seconds(2.0f);
  ASSERT_GT(wheel(car->RearLeftWheelCollider).motorTorque(), 0.0f);
  car->handbrakeInput = 0.2f;
  step(1);  // the frame opens the clutch, the next step drives nothing
  EXPECT_EQ(car->clutchInput, 1.0f);
  step(1);
  EXPECT_EQ(wheel(car->RearLeftWheelCollider).motorTorque(), 0.0f);
  EXPECT_EQ(wheel(car->RearRightWheelCollider).motorTorque(), 0.0f);
}

TEST_F(Drivetrain, ClutchSlipsAtLaunchAndClosesOnTheMove) {
  car->gasInput = 1.0f;
  step(1);
  EXPECT_NEAR(car->clutchInput, 0.2f, 0.05f) << "at rest full gas holds the clutch at 0.2";
  seconds(3.0f);
  EXPECT_LT(car->clutchInput, 0.05f);
}

TEST_F(Drivetrain, TorqueCurvesFollowTheGearSpeeds) {
  car->maxspeed = 220.0f;
  car->TorqueCurve();
  const std::vector<float> expected = {44, 88, 132, 176, 220};
  ASSERT_EQ(car->gearSpeed.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(car->gearSpeed[i], expected[i], 1e-3f);
  const auto& k = car->engineTorqueCurve;
  ASSERT_EQ(k.size(), 5u);
  // First gear: full pull to a third of its speed, none at its top.
  EXPECT_NEAR(k[0].evaluate(0), 1.0f, 1e-5f);
  EXPECT_NEAR(k[0].evaluate(44.0f / 3), 1.0f, 1e-5f);
  EXPECT_NEAR(k[0].evaluate(44), 0.0f, 1e-5f);
  EXPECT_NEAR(k[0].evaluate(100), 0.0f, 1e-5f) << "past the last key the value holds";
  // Higher gears: less pull low down, more up high, negative past twice their top speed.
  struct Key {
    int gear;
    float at, value;
  } keys[] = {{1, 0, 0.15f},  {1, 44, 0.85f}, {1, 88, 0.1f}, {1, 176, -3}, {4, 0, 0.0f},
              {4, 176, 0.4f}, {4, 220, 0.1f}, {4, 440, -3},  {4, 600, -3}};
  for (const Key& key : keys)
    EXPECT_NEAR(k[key.gear].evaluate(key.at), key.value, 1e-4f) << key.gear << "@" << key.at;
  for (float v = 0; v <= 176; v += 4) EXPECT_LE(k[1].evaluate(v), 0.85f + 1e-4f) << "no overshoot at " << v;
}

TEST_F(Drivetrain, RaisingTopSpeedRebuildsEveryCurveAndDropsToFirstGear) {
  car->gasInput = 1.0f;
  seconds(4.0f);
  ASSERT_GT(car->currentGear, 0);
  const int builds = car->torqueCurveBuilds();
  const float before = car->maxspeed;
  car->maxspeed += 20.0f;
  step(1);
  EXPECT_EQ(car->torqueCurveBuilds(), builds + 1);
  EXPECT_EQ(car->defMaxSpeed, before + 20.0f);
  EXPECT_NEAR(car->gearSpeed.back(), before + 20.0f, 1e-3f);
  EXPECT_NEAR(car->gearSpeed.front(), (before + 20.0f) / 5.0f, 1e-3f);
  // The gearbox shifts back up from first in the following frames.
  step(1);
  EXPECT_EQ(car->torqueCurveBuilds(), builds + 1) << "no rebuild while maxspeed stands";
}

TEST_F(Drivetrain, NoGearsIsAnErrorFixedOnTheNextStep) {
  tx::LogCapture log;
  car->totalGears = 0;
  car->maxspeed += 1.0f;
  car->gasInput = 1.0f;
  step(1);
  EXPECT_TRUE(
      log.contains(tx::LogLevel::Error,
                   "You are trying to set your vehicle gear to 0 or below! Why you trying to do this???"));
  EXPECT_EQ(log.count(tx::LogLevel::Error), 1);
  EXPECT_EQ(car->totalGears, 1);
  step(1);
  EXPECT_EQ(car->engineTorqueCurve.size(), 1u);
  EXPECT_EQ(car->gearSpeed.size(), 1u);
  EXPECT_EQ(log.count(tx::LogLevel::Error), 1) << "logged once";
  seconds(3.0f);
  EXPECT_GT(car->CurrentSpeed, 20.0f) << "a one-gear car still drives";
}

TEST_F(Drivetrain, EngineStopsAndStartsInHalfSecondSteps) {
  ASSERT_TRUE(car->engineRunning);
  car->KillOrStartEngine();
  EXPECT_FALSE(car->engineRunning);
  EXPECT_TRUE(car->OverTorque());
  car->KillOrStartEngine();
  EXPECT_TRUE(car->engineStarting);
  EXPECT_FALSE(car->engineRunning);
  seconds(0.6f);
  EXPECT_TRUE(car->engineRunning);
  EXPECT_TRUE(car->engineStarting);
  car->KillOrStartEngine();  // ignored while it starts
  EXPECT_TRUE(car->engineRunning);
  seconds(0.5f);
  EXPECT_FALSE(car->engineStarting);
  EXPECT_FALSE(car->OverTorque());
}

TEST_F(Drivetrain, RevLimiterCutsAbove105PercentAndResumesBelow100) {
  struct Case {
    float rpm;
    bool before, after;
  } cases[] = {{7350, false, true}, {7200, true, true}, {7200, false, false}, {6999, true, false}};
  car->useRevLimiter = true;
  for (const Case& c : cases) {
    car->engineRPM = c.rpm;
    car->cutGas = c.before;
    car->RevLimiter();
    EXPECT_EQ(car->cutGas, c.after) << c.rpm;
  }
}

}  // namespace
