// Handling presets, drift friction, AI nitro.
#include <cmath>

#include "engine/core/Log.h"
#include "tests/game/vehicles/vehicle_fixture.h"

using namespace vtest;

namespace {

// Fixture that puts one player car in the scene and runs it for 0.2 s before each test. If the
// spawn fails, the fatal assertion ends SetUp and GoogleTest skips the test body, so the tests use
// the car without checking it again.
class Presets : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    car = spawnPlayer(1);
    ASSERT_NE(car, nullptr);
    seconds(0.2f);
  }
  Zelk_CarControllerV3* car = nullptr;
};

using Field = float Zelk_CarControllerV3::*;
// One number on the car, reached through a member pointer so that a single loop can write and
// check different fields. The loop writes `before` ahead of the preset and expects `after` behind
// it. An equal pair such as 6000 and 6000 pins a value the preset must leave alone.
struct FieldCase {
  Field field;
  const char* name;
  float before, after;
};
// Extremum slip and value, then asymptote slip and value. The rows fill these by position, so the
// order of the members matters.
struct Curve {
  float exS, exV, asS, asV;
};
// One row of the table: what the car holds before the preset and what it must hold afterwards.
// `apply` is a plain function pointer, so the lambdas in the rows cannot capture anything.
struct PresetCase {
  const char* name;
  void (*apply)(Zelk_CarControllerV3&);
  BehaviorType type;
  // 0 expects the helper to be off and 1 expects it to be on.
  int abs, esp, steer, traction;  // -1: left as it was
  std::vector<FieldCase> fields;
  Curve forward, sideways;
  // Written to each wheel's collider before the preset and expected there afterwards. The pairs
  // show limits at work: Racing brings 2.0 down to 1.0, while Drift lifts 0.0 to 0.1 and keeps
  // 0.5.
  float forcePointIn, forcePointOut;
};

// One car goes through all the rows in turn, so a field that a row neither lists nor has reset by
// the loop still holds what the previous preset left. A new row must list each field whose
// starting value matters to it.
TEST_F(Presets, EachPresetWritesItsRow) {
  const float maxspeed = 175.0f;
  // The starting values sit on both sides of each limit. In the Simulator row a front anti-roll of
  // 1000 is raised to 2500, while a rear one of 6000 stays; in the Racing row an angular strength
  // of 2.0 is cut to 1.0 and a linear one of 0.1 is raised to 0.25.
  const std::vector<PresetCase> cases = {
      {"Simulator",
       [](Zelk_CarControllerV3& c) { c.SetSimulator(); },
       BehaviorType::Simulator,
       -1,
       -1,
       -1,
       -1,
       {{&Zelk_CarControllerV3::antiRollFrontHorizontal, "front anti-roll", 1000, 2500},
        {&Zelk_CarControllerV3::antiRollRearHorizontal, "rear anti-roll", 6000, 6000},
        {&Zelk_CarControllerV3::steerHelperLinearVelStrength, "linear", 0.1f, 0.1f}},
       {0.2f, 1, 0.8f, 0.75f},
       {0.25f, 1, 0.5f, 0.75f},
       0.05f,
       0.1f},
      {"Racing",
       [](Zelk_CarControllerV3& c) { c.SetRacing(); },
       BehaviorType::Racing,
       1,
       1,
       1,
       1,
       {{&Zelk_CarControllerV3::steerHelperLinearVelStrength, "linear", 0.1f, 0.25f},
        {&Zelk_CarControllerV3::steerHelperAngularVelStrength, "angular", 2.0f, 1.0f},
        {&Zelk_CarControllerV3::tractionHelperStrength, "traction", 0.6f, 0.6f},
        {&Zelk_CarControllerV3::antiRollFrontHorizontal, "front anti-roll", 5000, 10000},
        {&Zelk_CarControllerV3::antiRollRearHorizontal, "rear anti-roll", 12000, 12000},
        {&Zelk_CarControllerV3::engineTorque, "torque", 9999, 4321}},
       {0.2f, 1, 0.8f, 0.75f},
       {0.3f, 1, 0.25f, 0.75f},
       2.0f,
       1.0f},
      {"SemiArcade",
       [](Zelk_CarControllerV3& c) { c.SetSemiArcade(); },
       BehaviorType::SemiArcade,
       0,
       0,
       1,
       1,
       {{&Zelk_CarControllerV3::steerHelperLinearVelStrength, "linear", 0.3f, 0.5f},
        {&Zelk_CarControllerV3::steerHelperAngularVelStrength, "angular", 0.3f, 1.0f},
        {&Zelk_CarControllerV3::tractionHelperStrength, "traction", 0.1f, 0.25f},
        {&Zelk_CarControllerV3::antiRollRearHorizontal, "rear anti-roll", 0, 10000}},
       {0.2f, 2, 2, 2},
       {0.25f, 2, 2, 2},
       0.1f,
       0.35f},
      {"Drift",
       [](Zelk_CarControllerV3& c) { c.SetDrift(); },
       BehaviorType::Drift,
       0,
       0,
       1,
       1,
       {{&Zelk_CarControllerV3::highspeedsteerAngle, "high-speed lock", 15, 40},
        {&Zelk_CarControllerV3::highspeedsteerAngleAtspeed, "lock speed", 60, 100},
        {&Zelk_CarControllerV3::engineTorque, "torque", 3000, 5000},
        {&Zelk_CarControllerV3::antiRollFrontHorizontal, "front anti-roll", 2000, 3500},
        {&Zelk_CarControllerV3::antiRollRearHorizontal, "rear anti-roll", 8000, 8000}},
       {0.25f, 1, 0.8f, 0.5f},
       {0.4f, 1, 0.5f, 0.75f},
       0.5f,
       0.5f},
      {"Drift keeps a stronger engine",
       [](Zelk_CarControllerV3& c) { c.SetDrift(); },
       BehaviorType::Drift,
       0,
       0,
       1,
       1,
       {{&Zelk_CarControllerV3::engineTorque, "torque", 7000, 7000},
        {&Zelk_CarControllerV3::highspeedsteerAngleAtspeed, "lock speed", 300, maxspeed}},
       {0.25f, 1, 0.8f, 0.5f},
       {0.4f, 1, 0.5f, 0.75f},
       0.0f,
       0.1f},
      {"Fun",
       [](Zelk_CarControllerV3& c) { c.SetFun(); },
       BehaviorType::Fun,
       0,
       0,
       1,
       1,
       {{&Zelk_CarControllerV3::steerHelperLinearVelStrength, "linear", 0.9f, 0.9f},
        {&Zelk_CarControllerV3::steerHelperAngularVelStrength, "angular", 0.2f, 1.0f},
        {&Zelk_CarControllerV3::highspeedsteerAngle, "high-speed lock", 15, 30},
        {&Zelk_CarControllerV3::highspeedsteerAngleAtspeed, "lock speed", 120, 120},
        {&Zelk_CarControllerV3::antiRollFrontHorizontal, "front anti-roll", 10000, 50000}},
       {0.2f, 2, 2, 2},
       {0.25f, 2, 2, 2},
       0.7f,
       0.0f},
  };
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The second Drift row relies on this: its lock speed starts at 300 and must come down to the
    // car's top speed, 175.
    car->maxspeed = maxspeed;
    // This is the torque the Racing row expects. It starts from 9999 and must end at 4321, which
    // shows that the preset takes the value from here and does not merely limit the current one.
    car->initialEngineTorque = 4321;
    // Cleared for each row, so a helper switched on by the previous preset cannot pass for the
    // work of this one.
    car->ABS = car->ESP = car->steeringHelper = car->tractionHelper = false;
    for (const FieldCase& f : c.fields) car->*f.field = f.before;
    for (auto* w : car->wheelsInOrder()) {
      auto fwd = w->forwardFrictionCurve;
      // The two stiffnesses differ from each other, so a preset that copied one curve over the
      // other would fail the checks below.
      fwd.stiffness = 1.7f;
      w->forwardFrictionCurve = fwd;
      w->sidewaysFrictionCurve.stiffness = 1.3f;
      w->wheelCollider->setForceAppPointDistance(c.forcePointIn);
    }
    c.apply(*car);
    EXPECT_EQ(car->behaviorType, c.type);
    if (c.abs >= 0) {
      EXPECT_EQ(car->ABS, c.abs == 1);
    }
    if (c.esp >= 0) {
      EXPECT_EQ(car->ESP, c.esp == 1);
    }
    if (c.steer >= 0) {
      EXPECT_EQ(car->steeringHelper, c.steer == 1);
    }
    if (c.traction >= 0) {
      EXPECT_EQ(car->tractionHelper, c.traction == 1);
    }
    // A -1 in `abs` stands for all four helpers here, so a row that uses it must have -1 in the
    // other three as well.
    if (c.abs < 0) {
      EXPECT_FALSE(car->ABS || car->ESP || car->steeringHelper || car->tractionHelper);
    }
    for (const FieldCase& f : c.fields)
      EXPECT_FLOAT_EQ(car->*f.field, f.after) << f.name << " from " << f.before;
    for (auto* w : car->wheelsInOrder()) {
      // The curves are read from the wheel component's own fields, while the force point further
      // down is read from the collider behind it.
      const tx::WheelFrictionCurve& fw = w->forwardFrictionCurve;
      const tx::WheelFrictionCurve& sw = w->sidewaysFrictionCurve;
      EXPECT_FLOAT_EQ(fw.extremumSlip, c.forward.exS);
      EXPECT_FLOAT_EQ(fw.extremumValue, c.forward.exV);
      EXPECT_FLOAT_EQ(fw.asymptoteSlip, c.forward.asS);
      EXPECT_FLOAT_EQ(fw.asymptoteValue, c.forward.asV);
      EXPECT_FLOAT_EQ(sw.extremumSlip, c.sideways.exS);
      EXPECT_FLOAT_EQ(sw.extremumValue, c.sideways.exV);
      EXPECT_FLOAT_EQ(sw.asymptoteSlip, c.sideways.asS);
      EXPECT_FLOAT_EQ(sw.asymptoteValue, c.sideways.asV);
      EXPECT_FLOAT_EQ(fw.stiffness, 1.7f) << "the stiffness is kept";
      EXPECT_FLOAT_EQ(sw.stiffness, 1.3f);
      EXPECT_FLOAT_EQ(w->wheelCollider->forceAppPointDistance(), c.forcePointOut);
    }
  }
}

// Unlike the presets in the table, which keep both stiffnesses, this call carries the forward
// stiffness over to the sideways curve: 0.7 becomes 1.9. The two starting values must differ, or
// the copy would not show.
TEST_F(Presets, CustomWheelsBuildTheSidewaysCurveFromTheForwardOne) {
  Zelk_WheelCollider& w = *car->RearLeftWheelCollider;
  w.forwardFrictionCurve.stiffness = 1.9f;
  w.sidewaysFrictionCurve.stiffness = 0.7f;
  w.SetCustom();
  EXPECT_FLOAT_EQ(w.sidewaysFrictionCurve.stiffness, 1.9f);
  EXPECT_FLOAT_EQ(w.sidewaysFrictionCurve.extremumSlip, 0.2f);
  EXPECT_FLOAT_EQ(w.sidewaysFrictionCurve.asymptoteValue, 0.75f);
  EXPECT_FLOAT_EQ(w.wheelCollider->forceAppPointDistance(), 0.0f);
}

TEST_F(Presets, DriftThenRacingRestoresTheEngineButKeepsTheDriftSteering) {
  car->initialEngineTorque = 4200;
  // Below the 5000 that Drift asks for, so the preset has to raise it, and Racing then has a
  // change to undo.
  car->engineTorque = 4200;
  car->highspeedsteerAngle = 15;
  car->highspeedsteerAngleAtspeed = 90;
  car->SetDrift();
  EXPECT_EQ(car->engineTorque, 5000);
  car->SetRacing();
  EXPECT_EQ(car->behaviorType, BehaviorType::Racing);
  EXPECT_EQ(car->engineTorque, 4200);
  // The lock went from 15 to 40 and its speed from 90 to 100 under Drift. Racing writes neither,
  // so the order in which presets are applied shows in the car.
  EXPECT_EQ(car->highspeedsteerAngle, 40);
  EXPECT_EQ(car->highspeedsteerAngleAtspeed, 100);
  EXPECT_TRUE(car->applyCounterSteering);
  EXPECT_FLOAT_EQ(car->RearLeftWheelCollider->sidewaysFrictionCurve.extremumSlip, 0.3f)
      << "racing tyres again";
  // An opponent's engine is its own: the racing preset does not touch it.
  car->AIController = true;
  // Differs from the stored 4200, so putting the initial torque back would be noticed.
  car->engineTorque = 6100;
  car->SetRacing();
  EXPECT_EQ(car->engineTorque, 6100);
}

TEST_F(Presets, DriftOnAFrontDrivenCarSaysSoAndSwitchesToRearDrive) {
  // The capture has to exist before the preset runs, as it is the only record of the message.
  tx::LogCapture log;
  car->_wheelTypeChoise = Zelk_CarControllerV3::WheelType::FWD;
  car->SetDrift();
  EXPECT_EQ(car->_wheelTypeChoise, Zelk_CarControllerV3::WheelType::RWD);
  EXPECT_TRUE(log.contains(
      tx::LogLevel::Error,
      "Current behavior mode is ''Drift'', but your vehicle named Kestrel was FWD. You have to use "
      "RWD, AWD, or BIASED to rear wheels. Setting it to *RWD* now. "));
  EXPECT_EQ(log.count(tx::LogLevel::Error), 1) << "the first wheel fixes it for the other three";
}

// The player's strength of 0.1 lies below the 0.25 that Racing raises it to, so finding it
// unchanged after a step proves that no preset ran in "Boot". On the track the opponent does get
// the preset, yet it ends without three of the four helpers that Racing switches on in the table
// above.
TEST_F(Presets, NoPresetInTheFirstSceneAndAIcarsLoseAbsEspAndTraction) {
  load("Boot");
  auto* player = spawnPlayer(0);
  player->steerHelperLinearVelStrength = 0.1f;  // a value the racing preset would raise
  step(1);
  EXPECT_FLOAT_EQ(player->steerHelperLinearVelStrength, 0.1f);

  load("Track");
  auto* ai = spawn(opponentTemplateName("AI_Viper"));
  step(1);
  EXPECT_EQ(ai->behaviorType, BehaviorType::Racing);
  EXPECT_FALSE(ai->ABS);
  EXPECT_FALSE(ai->ESP);
  EXPECT_FALSE(ai->tractionHelper);
  EXPECT_TRUE(ai->steeringHelper);
  // 10000 is the value to which Racing raises a softer front anti-roll bar.
  EXPECT_GE(ai->antiRollFrontHorizontal, 10000);
}

// Drift reshapes both curves of every wheel each step from the car's sideways speed s = vx² · 0.067.
TEST_F(Presets, DriftFrictionFollowsTheSidewaysSpeed) {
  car->SetDrift();
  // Away from the limits the expected extremum is 1 - s and the asymptote 0.75 - s / 2. For 2 m/s,
  // s = 4 · 0.067 = 0.268, which gives 0.732 and 0.616. The rear wheels' forward values do not
  // fall below 0.75, so both stay there.
  struct Values {
    float forwardExtremum, forwardAsymptote, sidewaysExtremum, sidewaysAsymptote;
  };
  // The last case goes to the left, which shows that the sign of the speed drops out. With s =
  // 1.675 both formulas fall below zero, so only the floors remain: 0.1 forward and 0.6 sideways
  // in front, 0.75 and 0.5 at the rear.
  struct Case {
    float vx;
    Values front, rear;
  } cases[] = {
      // s = 0: the bounds (min 0.75, max 1) rule.
      {0.0f, {1.0f, 0.75f, 1.0f, 0.75f}, {1.0f, 0.75f, 1.0f, 0.75f}},
      // s = 0.268
      {2.0f, {0.732f, 0.616f, 0.732f, 0.616f}, {0.75f, 0.75f, 0.732f, 0.616f}},
      // s = 1.675: the floors
      {-5.0f, {0.1f, 0.1f, 0.6f, 0.6f}, {0.75f, 0.75f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    // Purely sideways in the car's own frame, so vx is exactly the number in the case.
    car->rigid->setVelocity(car->transform().right() * c.vx);
    for (auto* w : car->wheelsInOrder()) {
      SCOPED_TRACE(w->object().name + " at " + std::to_string(c.vx) + " m/s sideways");
      // Called directly, with no physics step in between that could change the velocity just set.
      w->Frictions();
      const Values& e = w->isBackWheel ? c.rear : c.front;
      const tx::WheelFrictionCurve& fw = w->wheelCollider->forwardFriction();
      const tx::WheelFrictionCurve& sw = w->wheelCollider->sidewaysFriction();
      EXPECT_NEAR(fw.extremumValue, e.forwardExtremum, 1e-3f);
      EXPECT_NEAR(fw.asymptoteValue, e.forwardAsymptote, 1e-3f);
      EXPECT_NEAR(sw.extremumValue, e.sidewaysExtremum, 1e-3f);
      EXPECT_NEAR(sw.asymptoteValue, e.sidewaysAsymptote, 1e-3f);
      EXPECT_FLOAT_EQ(sw.extremumSlip, 0.4f) << "the slips stay the preset's";
    }
  }
}

TEST_F(Presets, AINitroOnAndOffRestoresExactlyAndRebuildsTheCurvesTwice) {
  load("Track");
  auto* ai = spawn(opponentTemplateName("AI_Cobra"));
  auto* driver = ai->object().getComponent<Zelk_AICarController>();
  ASSERT_NE(driver, nullptr);
  // Set before the step, so that the last gear's speed and the curve already match these numbers
  // when the baseline is read.
  ai->maxspeed = 222.0f;
  ai->engineTorque = 7550.0f;
  step(1);
  // The baseline is read after the step, so anything the first step does to these values is
  // already in it.
  const float speed = ai->maxspeed, rpm = ai->maxEngineRPM, torque = ai->engineTorque;
  const int builds = ai->torqueCurveBuilds();
  ASSERT_TRUE(ai->Flame1);
  EXPECT_FALSE(ai->Flame1->activeSelf());
  EXPECT_FALSE(ai->Flame2) << "opponents have no big-boost flame";

  // The new numbers and the flame are checked before any step, so they must change within the call
  // itself. The torque curve and the gear speeds follow in the next step.
  ai->AIUseFull();
  EXPECT_EQ(ai->maxspeed, speed + 20);
  EXPECT_EQ(driver->maximumSpeed, speed + 20);
  EXPECT_EQ(ai->maxEngineRPM, rpm + 1000);
  EXPECT_EQ(ai->engineTorque, torque + 3000);
  EXPECT_TRUE(ai->Flame1->activeSelf());
  step(1);
  EXPECT_EQ(ai->torqueCurveBuilds(), builds + 1);
  // The last gear ends at the top speed, so it must move from 222 to 242 along with it.
  EXPECT_NEAR(ai->gearSpeed.back(), speed + 20, 1e-3f);

  ai->AIUseFullOver();
  step(1);
  // Compared exactly, since a small error left behind by each boost would add up over a race.
  EXPECT_EQ(ai->maxspeed, speed);
  EXPECT_EQ(driver->maximumSpeed, speed);
  EXPECT_EQ(ai->maxEngineRPM, rpm);
  EXPECT_EQ(ai->engineTorque, torque);
  EXPECT_FALSE(ai->Flame1->activeSelf());
  // One rebuild for switching on and one for switching off. A higher count would mean that the
  // curve is also rebuilt in steps where nothing changed.
  EXPECT_EQ(ai->torqueCurveBuilds(), builds + 2);
  EXPECT_NEAR(ai->gearSpeed.back(), speed, 1e-3f);
}

}  // namespace
