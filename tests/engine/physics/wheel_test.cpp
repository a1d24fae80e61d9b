/*
 * Runs wheel colliders through the full physics step and compares the results with hand
 * calculations: spring rest height, rolling speed, torque, braking distance in time and cornering.
 * One fixture holds a single wheel under a constrained cart, so that each force can be worked out
 * alone; the other builds a four-wheeled car and judges the handling as a whole. Tests set torque,
 * brake or steering first, call step, then read the body and the wheel's ground hit. A step is
 * 0.02 s throughout, so 50 steps make one second. Some tests call SetUp again to start each case
 * from a fresh scene.
 */
#include <algorithm>
#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace tx;
using txtest::PhysicsTest;

namespace {

// The first four numbers are two points of the curve: slip 0.2 gives grip 1.0 and slip 0.8 gives
// 0.5. Past the second point the grip stays at 0.5, and a negative slip gives the same value as a
// positive one.
TEST(WheelFrictionCurve, RisesPeaksEasesAndStaysFlat) {
  WheelFrictionCurve c{0.2f, 1.0f, 0.8f, 0.5f, 1.0f};
  EXPECT_EQ(c.evaluate(0.0f), 0.0f);
  EXPECT_NEAR(c.evaluate(0.2f), 1.0f, 1e-6f);
  EXPECT_NEAR(c.evaluate(0.8f), 0.5f, 1e-6f);
  EXPECT_NEAR(c.evaluate(5.0f), 0.5f, 1e-6f);
  EXPECT_EQ(c.evaluate(-0.1f), c.evaluate(0.1f));
  float last = 0;
  for (int i = 1; i <= 20; ++i) {
    EXPECT_GT(c.evaluate(0.01f * i), last) << "rises to the extremum";
    last = c.evaluate(0.01f * i);
  }
  // Here last still holds the value at slip 0.20, so the falling half is checked from the peak
  // onwards.
  for (int i = 21; i <= 80; ++i) {
    EXPECT_LE(c.evaluate(0.01f * i), last + 1e-6f) << "eases to the asymptote";
    last = c.evaluate(0.01f * i);
  }
  // A straight line from zero to the peak would give only 0.1 at slip 0.02, so the curve has to
  // start steeper than that.
  EXPECT_GT(c.evaluate(0.02f), 0.15f) << "grips at small slip";
}

// One wheel under a body that may only move up and down and along z: the suspension and the
// tyre in isolation. Mass 100 kg, spring 20000 N/m, relaxed at half the 0.4 m travel.
class SingleWheelTest : public PhysicsTest {
 protected:
  // The base SetUp must come first, as the road and cart are built in the scene it prepares. No
  // step is run here, so a test can still move the cart or change the wheel before the suspension
  // first acts.
  void SetUp() override {
    PhysicsTest::SetUp();
    groundMesh(0.0f);
    SceneObject* o = make("Cart", {0, 0.55f, 0});
    o->addComponent<BoxCollider>()->setSize({0.4f, 0.2f, 0.4f});
    body = o->addComponent<RigidBody>();
    body->setMass(100);
    body->setAngularDrag(0);
    body->setConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX);
    wheel = make("Wheel", {0, 0.55f, 0}, o)->addComponent<WheelCollider>();
    wheel->setRadius(0.3f);
    wheel->setMass(20);
    wheel->setSuspensionDistance(0.4f);
    wheel->setSuspensionSpring({20000, 2000, 0.5f});
  }
  // Height of the body when the spring carries its weight.
  static constexpr float kRestExtension = 0.2f - 100 * 9.81f / 20000;
  // Both pointers are set anew by SetUp. After a test calls SetUp again, any copy taken earlier
  // refers to the former scene's objects.
  RigidBody* body = nullptr;
  WheelCollider* wheel = nullptr;
};

// The wheel is not grounded before the first step because contact is found while stepping. The
// load of 981 N squeezes the spring by 981 / 20000 = 0.049 m from its relaxed 0.2 m, which leaves
// 0.151 m; with the 0.3 m radius the body rests at 0.451 m.
TEST_F(SingleWheelTest, RestHeightUnderLoadMatchesSpring) {
  EXPECT_FALSE(wheel->isGrounded());
  step(300);
  ASSERT_TRUE(wheel->isGrounded());
  WheelHit hit;
  ASSERT_TRUE(wheel->getGroundHit(hit));
  EXPECT_NEAR(hit.force, 100 * 9.81f, 1.0f);
  EXPECT_NEAR(body->transform().position().y, 0.3f + kRestExtension, 1e-3f);
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
  EXPECT_EQ(hit.collider->object().name, "Road");
  Vec3 pos;
  Quat rot;
  wheel->getWorldPose(pos, rot);
  EXPECT_NEAR(pos.y, 0.3f, 1e-3f) << "the wheel mesh sits on the ground";
  EXPECT_LT(body->velocity().length(), 1e-4f);
}

// The body is given speed while the wheel stands still, so the tyre has to spin it up. The wheel
// counts as 0.5 * 20 = 10 kg extra, so 10 m/s drops to about 1000 / 110 = 9.1 m/s; rolling
// resistance takes a little more over the 1.2 s, hence the bound of 8.3.
TEST_F(SingleWheelTest, FreeRollingWheelHasNoSlip) {
  step(100);
  body->setVelocity({0, 0, 10});
  step(60);
  WheelHit hit;
  ASSERT_TRUE(wheel->getGroundHit(hit));
  float v = body->velocity().z;
  EXPECT_GT(v, 8.3f) << "a little speed went into spinning the wheel up";
  EXPECT_NEAR(hit.forwardSlip, 0.0f, 0.01f);
  EXPECT_NEAR(hit.sidewaysSlip, 0.0f, 0.01f);
  EXPECT_NEAR(wheel->rpm(), v / (2 * kPi * 0.3f) * 60.0f, 0.5f);
  EXPECT_NEAR(hit.forwardDir.z, 1.0f, 1e-4f);
  EXPECT_NEAR(hit.sidewaysDir.x, 1.0f, 1e-4f);
}

// Twenty steps are 0.4 s. With grip of at most 1.0 times the load the cart can gain no more than
// 9.81 * 0.4 = 3.9 m/s, however fast the wheel spins.
TEST_F(SingleWheelTest, TorqueBeyondGripSpinsUp) {
  step(100);
  wheel->setMotorTorque(1000);  // 3300 N at the tyre against about 1000 N of grip
  step(20);
  WheelHit hit;
  ASSERT_TRUE(wheel->getGroundHit(hit));
  EXPECT_GT(wheel->rpm(), 0.0f);
  EXPECT_GT(hit.forwardSlip, 0.5f) << "the tyre spins faster than the ground goes by";
  float v = body->velocity().z;
  EXPECT_GT(v, 1.0f);
  EXPECT_GT(wheel->rpm() * 2 * kPi / 60.0f * 0.3f, v);
  EXPECT_LT(v, 9.81f * 0.4f * 1.01f) << "pull limited by the friction curve";
}

// The expected speed after one second is (200 - 14.7) / 110 = 1.68 m/s. Without slip the motor has
// to speed up the wheel together with the cart, which is why its 10 kg share is in the divisor.
TEST_F(SingleWheelTest, ModestTorqueGripsWithoutSlip) {
  step(100);
  wheel->setMotorTorque(60);  // 200 N, well inside the grip
  step(50);
  WheelHit hit;
  ASSERT_TRUE(wheel->getGroundHit(hit));
  EXPECT_NEAR(hit.forwardSlip, 0.0f, 0.02f);
  // 200 N less rolling resistance, on 100 kg plus a spinning 20 kg wheel: a = F / (m + I/r²).
  EXPECT_NEAR(body->velocity().z, (60 / 0.3f - 0.015f * 100 * 9.81f) / (100 + 0.5f * 20) * 1.0f, 0.05f);
}

// One step is enough to lock the wheel: at about 9 m/s it holds roughly 0.9 * 30 = 27 N m s of
// spin, while the brake can take 5000 * 0.02 = 100.
TEST_F(SingleWheelTest, BrakeLocksTheWheelAndStopsWithoutReversing) {
  step(100);
  body->setVelocity({0, 0, 10});
  step(20);
  wheel->setBrakeTorque(5000);
  step(1);
  WheelHit hit;
  ASSERT_TRUE(wheel->getGroundHit(hit));
  EXPECT_EQ(wheel->rpm(), 0.0f);
  EXPECT_NEAR(hit.forwardSlip, -1.0f, 0.05f) << "a locked wheel slides";
  // Starting minRpm at 0 means only a backward turn can change it, so the later check for exactly
  // 0 catches a reversal in any step of the loop.
  float minRpm = 0, prevV = body->velocity().z;
  int steps = 0;
  // The step limit ends the loop if the cart never stops; the check after it then fails instead of
  // the test hanging.
  while (body->velocity().z > 0.001f && steps < 500) {
    step(1);
    ++steps;
    minRpm = std::min(minRpm, wheel->rpm());
    EXPECT_LE(body->velocity().z, prevV + 1e-4f);
    prevV = body->velocity().z;
  }
  EXPECT_LT(steps, 500);
  // Sliding at the asymptote (0.5 of the load): about 10 / (0.5 g) = 2 s.
  EXPECT_NEAR(steps * 0.02f, 10.0f / (0.5f * 9.81f), 0.3f);
  float z = body->transform().position().z;
  step(100);
  EXPECT_EQ(minRpm, 0.0f) << "the brake never turns the wheel backwards";
  EXPECT_EQ(wheel->rpm(), 0.0f);
  EXPECT_NEAR(body->transform().position().z, z, 1e-3f) << "and holds it";
}

// Damping is zero at first so that the spin-up can be worked out: the inertia is 0.5 * 20 * 0.09 =
// 0.9, so 90 N m gives 100 rad/s², or 20 rad/s after 0.2 s. Then the motor is switched off and
// damping alone must slow the wheel without stopping it within a second.
TEST_F(SingleWheelTest, AirborneWheelKeepsSpinningUnderDamping) {
  body->transform().setPosition({0, 5, 0});
  body->setUseGravity(false);
  wheel->setWheelDampingRate(0);
  wheel->setMotorTorque(90);
  step(10);
  EXPECT_FALSE(wheel->isGrounded());
  WheelHit hit;
  EXPECT_FALSE(wheel->getGroundHit(hit));
  float spun = wheel->rpm();
  EXPECT_NEAR(spun * 2 * kPi / 60.0f, 10 * 0.02f * 90 / (0.5f * 20 * 0.09f), 0.5f);
  wheel->setMotorTorque(0);
  wheel->setWheelDampingRate(0.25f);
  step(50);
  EXPECT_LT(wheel->rpm(), spun);
  EXPECT_GT(wheel->rpm(), 0.0f);
  Vec3 pos;
  Quat rot;
  wheel->getWorldPose(pos, rot);
  EXPECT_NEAR(pos.y, 5 - 0.4f, 1e-4f) << "fully extended";
}

TEST_F(SingleWheelTest, StaticGroundOnlyLooksThroughABodyUnderTheWheel) {
  // A kinematic plank 0.1 m above the road, under the wheel: ground for a wheel that sees bodies,
  // thin air for one that sees static colliders only.
  struct Case {
    bool staticOnly;
    const char* ground;
    float groundY;
  };
  for (const Case c : {Case{false, "Plank", 0.1f}, Case{true, "Road", 0.0f}}) {
    // The plank must go into a new scene for each case, and wheel has to be used after this call,
    // since SetUp points it at the new cart. The body should rest at 0.551 m on the plank and at
    // 0.451 m when the wheel looks through to the road.
    SetUp();
    dynamicBox("Plank", {0, 0.05f, 0}, {1.0f, 0.1f, 1.0f})->setIsKinematic(true);
    wheel->setStaticGroundOnly(c.staticOnly);
    step(300);
    WheelHit hit;
    ASSERT_TRUE(wheel->getGroundHit(hit)) << c.ground;
    EXPECT_EQ(hit.collider->object().name, c.ground);
    EXPECT_NEAR(hit.point.y, c.groundY, 1e-4f) << c.ground;
    EXPECT_NEAR(body->transform().position().y, c.groundY + 0.3f + kRestExtension, 1e-3f) << c.ground;
  }
  // The setting travels with copies of the wheel (car templates are copied).
  SceneObject* copy = engine().instantiate(body->object(), {5, 0.55f, 0}, Quat{});
  // The last case left the flag set on the original, so the copy has to report true as well.
  ASSERT_TRUE(copy && copy->find("Wheel"));
  EXPECT_TRUE(copy->find("Wheel")->getComponent<WheelCollider>()->staticGroundOnly());
}

// A 1200 kg car: body box 1.8 x 0.5 x 4.2 with its centre of mass low, four wheels.
class CarTest : public PhysicsTest {
 protected:
  // Wheels 0 and 1 sit at the front (z = 1.35) and 2 and 3 at the rear; motor and steer rely on
  // this order. Each spring carries 2943 N and gives 0.074 m from its relaxed 0.125 m, so the car
  // settles with its origin near 0.34 + 0.051 = 0.39 m.
  void SetUp() override {
    PhysicsTest::SetUp();
    groundBox(0.0f, 2000.0f);
    SceneObject* car = make("Car", {0, 0.7f, 0});
    auto* box = car->addComponent<BoxCollider>();
    box->setSize({1.8f, 0.5f, 4.2f});
    box->setCenter({0, 0.35f, 0});
    body = car->addComponent<RigidBody>();
    body->setMass(1200);
    body->setDrag(0.05f);
    body->setAngularDrag(0.2f);
    body->setMaxAngularVelocity(6);
    body->setCenterOfMass({0, 0.1f, 0});
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    const Vec3 at[4] = {{-0.8f, 0, 1.35f}, {0.8f, 0, 1.35f}, {-0.8f, 0, -1.35f}, {0.8f, 0, -1.35f}};
    for (int i = 0; i < 4; ++i) {
      SceneObject* w = make(names[i], {0, 0, 0}, car);
      w->transform().setLocalPosition(at[i]);
      wheels[i] = w->addComponent<WheelCollider>();
      wheels[i]->setRadius(0.34f);
      wheels[i]->setMass(80);
      wheels[i]->setSuspensionDistance(0.25f);
      wheels[i]->setSuspensionSpring({40000, 4000, 0.5f});
      wheels[i]->setWheelDampingRate(1);
      wheels[i]->setForceAppPointDistance(0.1f);
      wheels[i]->setForwardFriction({0.2f, 1, 0.8f, 0.75f, 1});
      wheels[i]->setSidewaysFriction({0.3f, 1, 0.25f, 0.75f, 1});
    }
    step(150);  // settle
  }
  // The torque goes to each rear wheel in full, so motor(500) puts 1000 N m on the car. The value
  // stays set until the next call.
  void motor(float t) {
    wheels[2]->setMotorTorque(t);
    wheels[3]->setMotorTorque(t);
  }
  void brake(float t) {
    for (auto* w : wheels) w->setBrakeTorque(t);
  }
  void steer(float deg) {
    wheels[0]->setSteerAngle(deg);
    wheels[1]->setSteerAngle(deg);
  }
  float speed() const { return body->velocity().length(); }
  // Signed, unlike speed(): it turns negative when the car rolls backwards, and leaves out
  // sideways sliding.
  float forwardSpeed() const { return body->velocity().dot(body->transform().forward()); }

  RigidBody* body = nullptr;
  WheelCollider* wheels[4] = {};
};

// Speed and spin are sampled at each step because jitter around one spot would not show in the
// distance moved.
TEST_F(CarTest, StandsStillWithoutCreepOrJitter) {
  for (auto* w : wheels) EXPECT_TRUE(w->isGrounded());
  Vec3 start = body->transform().position();
  float maxSpeed = 0, maxSpin = 0;
  for (int i = 0; i < 250; ++i) {
    step(1);
    maxSpeed = std::max(maxSpeed, speed());
    maxSpin = std::max(maxSpin, body->angularVelocity().length());
  }
  Vec3 moved = body->transform().position() - start;
  EXPECT_LT(std::hypot(moved.x, moved.z), 1e-3f);
  EXPECT_LT(std::fabs(moved.y), 1e-3f);
  EXPECT_LT(maxSpeed, 1e-3f);
  EXPECT_LT(maxSpin, 1e-3f);
  for (auto* w : wheels) EXPECT_LT(std::fabs(w->rpm()), 0.1f);
  // Each wheel carries its share of the weight (the centre of mass is mid-way).
  WheelHit hit;
  ASSERT_TRUE(wheels[0]->getGroundHit(hit));
  EXPECT_NEAR(hit.force, 1200 * 9.81f / 4, 30.0f);
}

// The rear wheels push with 1000 / 0.34 = 2940 N on 1200 kg plus 160 kg for the four spinning
// wheels, about 2.2 m/s². That makes some 6.5 m/s in three seconds before losses, so 5 leaves room
// for drag and rolling resistance.
TEST_F(CarTest, AcceleratesBrakesToAStopAndHolds) {
  motor(500);
  step(150);  // three seconds
  float v = forwardSpeed();
  EXPECT_GT(v, 5.0f);
  EXPECT_LT(std::fabs(body->velocity().x), 0.05f) << "straight ahead";
  EXPECT_NEAR(txtest::heading(body->transform()), 0.0f, 0.5f);
  EXPECT_GT(wheels[2]->rpm(), 0.0f);
  EXPECT_GT(wheels[0]->rpm(), 0.0f) << "the front wheels roll along";

  motor(0);
  brake(3000);
  int steps = 0;
  while (speed() > 0.01f && steps < 500) {
    step(1);
    ++steps;
  }
  EXPECT_LT(steps, 250) << "stops within five seconds";
  step(50);  // the dive settles
  Vec3 stopped = body->transform().position();
  step(100);
  EXPECT_LT((body->transform().position() - stopped).length(), 1e-3f);
  for (auto* w : wheels) EXPECT_EQ(w->rpm(), 0.0f);
}

TEST_F(CarTest, SteeringTurnsTheCar) {
  struct Case {
    float steer;
    float sign;
  };
  // Multiplying by the sign lets one set of lower bounds serve both directions: a positive steer
  // angle must give a positive heading and yaw rate.
  for (Case c : {Case{20, 1}, Case{-20, -1}}) {
    SetUp();
    motor(300);
    steer(c.steer);
    step(200);
    float h = txtest::heading(body->transform());
    EXPECT_GT(h * c.sign, 30.0f) << "steer " << c.steer;
    EXPECT_GT(forwardSpeed(), 2.0f);
    EXPECT_GT(body->angularVelocity().y * c.sign, 0.1f);
    EXPECT_NEAR(body->transform().up().y, 1.0f, 0.01f) << "stays on its wheels";
  }
}

// The inputs overlap on purpose-built ranges: power and steering together, coasting in the bend,
// then braking in it. Positions are compared without a tolerance, so the rebuilt scene must start
// in the same state as the first.
TEST_F(CarTest, SameInputsSameDrive) {
  auto drive = [&] {
    std::vector<Vec3> track;
    for (int i = 0; i < 200; ++i) {
      motor(i < 100 ? 800.0f : 0.0f);
      steer(i > 50 ? 15.0f : 0.0f);
      brake(i > 150 ? 2000.0f : 0.0f);
      step(1);
      track.push_back(body->transform().position());
    }
    return track;
  };
  std::vector<Vec3> first = drive();
  SetUp();
  std::vector<Vec3> second = drive();
  EXPECT_EQ(first, second);
}

TEST_F(CarTest, StableAt200Kmh) {
  // A gentle bend at speed stays on its line; a hard lock or full power slides, but never blows up.
  // On flat ground every wheel keeps the ground at every step, whether it sees bodies or static
  // ground only (as the game's wheels do).
  struct Case {
    float steer, torque;
    bool gentle;
  };
  for (bool staticOnly : {false, true})
    for (Case c : {Case{0.3f, 0, true}, Case{-0.3f, 300, true}, Case{10, 0, false}, Case{3, 1500, false}}) {
      // SetUp builds new wheels, so the ground setting and the speed have to be applied after it,
      // in each case.
      SetUp();
      for (auto* w : wheels) w->setStaticGroundOnly(staticOnly);
      body->setVelocity(body->transform().forward() * (200 / 3.6f));
      float minY = 10, maxY = -10, maxSpin = 0;
      int lostSteps = 0;
      for (int i = 0; i < 250; ++i) {
        // The first 26 steps run straight, which gives the wheels, at rest when the body is set to
        // 55.6 m/s, half a second to spin up before the steering starts.
        steer(i > 25 ? c.steer : 0.0f);
        motor(c.torque);
        step(1);
        float y = body->transform().position().y;
        // This has to come before the extremes are updated: std::min and std::max called this way
        // keep the old value when y is NaN, so the height checks below would miss it.
        ASSERT_TRUE(std::isfinite(y) && std::isfinite(speed()));
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        maxSpin = std::max(maxSpin, body->angularVelocity().length());
        bool lost = false;
        for (auto* w : wheels) {
          WheelHit hit;
          if (!w->getGroundHit(hit) || std::fabs(hit.point.y) > 1e-3f) lost = true;
        }
        // Adds one per step, however many wheels lost the ground in it.
        lostSteps += lost;
      }
      EXPECT_EQ(lostSteps, 0) << "steps with a wheel off the flat ground, steer " << c.steer
                              << (staticOnly ? ", static ground only" : "");
      // The car normally rides near 0.39 m. At 0.59 m (radius plus full travel) the wheels of a
      // level car would only just reach the ground, so 0.6 rules out a hop.
      EXPECT_GT(minY, 0.25f) << c.steer;
      EXPECT_LT(maxY, 0.6f) << c.steer;
      // The limit is the maximum angular velocity of 6 given to the body in SetUp.
      EXPECT_LE(maxSpin, 6.0f + 1e-3f);
      EXPECT_NEAR(body->transform().up().y, 1.0f, 0.05f) << "still on its wheels";
      if (!c.gentle) continue;
      // At about 50 m/s, 0.3 degrees of lock over the 2.7 m wheelbase turns the car at roughly 50
      // * 0.0052 / 2.7 = 0.1 rad/s, so 0.3 allows a clean bend but no spin.
      EXPECT_LT(maxSpin, 0.3f);
      EXPECT_GT(speed(), 30.0f) << "drag and spinning up the wheels cost speed, nothing more";
      for (auto* w : wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_LT(std::fabs(hit.sidewaysSlip), 0.1f);
      }
    }
}

}  // namespace
