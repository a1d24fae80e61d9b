/*
 * Holds player car 0 at full throttle for 1300 steps and prints its engine, gear and left-hand
 * wheel values at every tenth step from 860 on. It asserts nothing: the figures are meant to be
 * read by eye.
 */
#include <cstdio>

#include "tests/game/vehicles/vehicle_fixture.h"

using namespace vtest;

TEST_F(VehicleTest, ScratchRunaway) {
  auto* c = spawnPlayer(0);
  seconds(1.0f);
  c->gasInput = 1.0f;
  for (int i = 0; i < 1300; ++i) {
    step(1);
    if (i > 850 && i % 10 == 0) {
      auto* rl = c->RearLeftWheelCollider->wheelCollider.get();
      std::printf("i=%d v=%.1f gear %d rpmE %.0f cut %d clutch %.2f gas %.2f motor %.0f brake %.0f wrpm %.0f slip %.2f w2s %.1f fl %.0f\n", i,
                  c->CurrentSpeed, c->currentGear, c->engineRPM, c->cutGas, c->clutchInput, c->_gasinput,
                  rl->motorTorque(), rl->brakeTorque(), rl->rpm(), c->RearLeftWheelCollider->wheelHit.forwardSlip,
                  c->RearLeftWheelCollider->wheelRPMToSpeed, c->FrontLeftWheelCollider->rpm);
    }
  }
}
