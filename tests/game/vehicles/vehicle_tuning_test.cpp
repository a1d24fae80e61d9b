/*
 * Drives player cars 0, 5 and 9 at full throttle for 40 seconds each, after one second at rest,
 * and prints speed, gear, engine and rear slip every two seconds. Only a failed spawn fails the
 * test; the figures are for reading.
 */
#include <cstdio>

#include "tests/game/vehicles/vehicle_fixture.h"

using namespace vtest;

TEST_F(VehicleTest, ScratchTopSpeed) {
  for (int id : {0, 5, 9}) {
    load("Track");
    auto* c = spawnPlayer(id, {0, 0.02f, -2800});
    ASSERT_NE(c, nullptr);
    seconds(1.0f);
    std::printf("car %d rest y=%.3f speed %.2f gear %d\n", id, c->transform().position().y, c->CurrentSpeed, c->currentGear);
    c->gasInput = 1.0f;
    for (int t = 1; t <= 40; ++t) {
      seconds(1.0f);
      if (t % 2 == 0)
        std::printf("  t=%2d v=%6.1f km/h (max %.0f) gear %d rpm %.0f torque %.0f clutch %.2f slipRL %.2f\n", t,
                    c->CurrentSpeed, c->maxspeed, c->currentGear, c->engineRPM, c->engineTorque, c->clutchInput,
                    c->RearLeftWheelCollider->wheelHit.forwardSlip);
    }
  }
}
