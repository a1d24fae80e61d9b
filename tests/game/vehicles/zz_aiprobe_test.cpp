// TEMPORARY developer probe (removed before hand-off).
#include <cstdio>
#include <cstdlib>
#include "tests/game/vehicles/ai_fixture.h"
#include "game/vehicles/VehicleTuning.h"
namespace {
using aitest::AiTest;
// Runs only when AIPROBE is set, and only prints figures without asserting. The first loop
// measures straight-line acceleration and braking per template; the second holds a fixed steer at
// several target speeds. AI is disabled after each spawn so the inputs written here drive the car.
TEST_F(AiTest, ZZProbeBrakeAndCorner) {
  if (!std::getenv("AIPROBE")) GTEST_SKIP();
  for (const char* name : {"AI_Hornet", "AI_Cobra", "AI_Kraken"}) {
    auto* ai = spawn(opponentTemplateName(name));
    ai->setEnabled(false);
    auto& car = *ai->carController;
    car.maxspeed = 240; car.engineTorque = engineTorqueFromTable(455);
    step(1);
    // accelerate straight
    car.gasInput = 1; car.brakeInput = 0; car.steerInput = 0;
    // Time is counted as 0.02 s per step, so the 60 s cap ends the loop after about 3000 steps if
    // the car never reaches 200.
    float t = 0; while (car.CurrentSpeed < 200 && t < 60) { step(1); t += 0.02f; }
    printf("%s: 0-200 in %.1f s (speed %.0f)\n", name, t, car.CurrentSpeed);
    // full brake
    car.gasInput = 0; car.brakeInput = 1; float v0 = car.rigid->velocity().length(); float d = 0; t = 0;
    tx::Vec3 p0 = car.transform().position();
    while (car.CurrentSpeed > 80 && t < 20) { step(1); t += 0.02f; }
    d = tx::Vec3::distance(p0, car.transform().position()); float v1 = car.rigid->velocity().length();
    // Mean deceleration follows from v0² - v1² = 2ad: slowing from 50 to 20 over 100 m gives 2100
    // / 200 = 10.5.
    printf("   brake 200->80: %.1f s, %.0f m, decel %.1f m/s2\n", t, d, (v0*v0 - v1*v1)/(2*d));
    // brake + gas 0.9 (the AI in a corner)
    tx::engine().destroy(&car.object()); step(1);
  }
  // cornering: hold speed, steer s, measure lateral accel
  for (float target : {80.f, 120.f, 160.f}) {
    for (float steer : {0.2f, 0.4f, 0.7f, 1.0f}) {
      auto* ai = spawn(opponentTemplateName("AI_Cobra"));
      ai->setEnabled(false);
      auto& car = *ai->carController;
      car.maxspeed = target; car.engineTorque = engineTorqueFromTable(455);
      step(1);
      car.gasInput = 1; float t = 0;
      while (car.CurrentSpeed < target - 3 && t < 60) { step(1); t += 0.02f; }
      car.steerInput = steer; 
      float maxLat = 0, yaw = 0; 
      // On a circular path lateral acceleration is yaw rate times speed, so 0.5 rad/s at 20 m/s
      // gives 10. The peak is kept over 150 steps, while yaw keeps just the last step's value.
      for (int i = 0; i < 150; ++i) { step(1); auto w = car.rigid->angularVelocity(); auto v = car.rigid->velocity(); float lat = std::fabs(w.y) * v.length(); maxLat = std::max(maxLat, lat); yaw = w.y; }
      auto v = car.rigid->velocity(); auto fw = car.transform().forward();
      float slip = tx::Vec3::angle(v, fw);
      // Radius is speed over yaw rate, 20 / 0.5 = 40. The 1e-3 floor avoids dividing by zero when
      // the car runs straight.
      printf("corner target %.0f steer %.1f: speed %.0f latAcc %.1f (max %.1f) slip %.0f deg radius %.0f\n", target, steer, car.CurrentSpeed, std::fabs(yaw)*v.length(), maxLat, slip, v.length()/std::max(1e-3f,std::fabs(yaw)));
      tx::engine().destroy(&car.object()); step(1);
    }
  }
}
}
namespace {
class Counter : public tx::Component {
  TX_COMPONENT(Counter)
 public:
  int enters = 0, exits = 0;
  void onTriggerEnter(tx::Collider&) override { ++enters; }
  void onTriggerExit(tx::Collider&) override { ++exits; }
};
TEST_F(AiTest, ZZProbeBigTrigger) {
  if (!std::getenv("AIPROBE")) GTEST_SKIP();
  for (float yaw : {0.f, 30.f, 119.f}) {
    // The zone's centre is turned by the same yaw as the car, so it lies 80 ahead of the origin
    // along the car's heading in each run and the local coordinates can be compared between yaws.
    tx::SceneObject* zone = box("Zone", tx::Quat::euler(0, yaw, 0) * tx::Vec3{0, 3, 80}, {43, 6.3f, 157}, yaw, true);
    auto* ai = spawnOpponent({0, 0.3f, 0}, yaw);
    ai->setEnabled(false);
    auto* cnt = ai->object().addComponent<Counter>();
    auto& car = *ai->carController;
    car.gasInput = 1;
    int e0 = 0, x0 = 0;
    // Prints just on steps where a count changed; e0 and x0 hold the last printed pair.
    for (int i = 0; i < 300; ++i) { step(1); if (cnt->enters != e0 || cnt->exits != x0) { e0 = cnt->enters; x0 = cnt->exits; auto q = zone->transform().inverseTransformPoint(car.transform().position()); printf("  step %d enters %d exits %d local z %.1f x %.1f\n", i, e0, x0, q.z, q.x); } }
    auto l = zone->transform().inverseTransformPoint(car.transform().position());
    printf("yaw %.0f: enters %d exits %d, car local (%.1f,%.1f,%.1f) speed %.0f\n", yaw, cnt->enters, cnt->exits, l.x,l.y,l.z, car.CurrentSpeed);
    tx::engine().destroy(&car.object()); tx::engine().destroy(zone); step(1);
  }
}
}
