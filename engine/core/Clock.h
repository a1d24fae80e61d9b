#pragma once
#include <cstdint>

namespace tx {

// Game time as the frame loop sees it. Scaled values stop when the time scale is 0 (a negative
// time scale counts as 0).
struct Clock {
  float timeScale = 1.0f;
  float deltaTime = 0.0f;          // scaled frame delta (the physics step inside a physics step)
  float unscaledDeltaTime = 0.0f;  // real frame delta
  float fixedDeltaTime = 0.02f;
  double time = 0.0;               // scaled time since start
  double realtimeSinceStartup = 0.0;
  double fixedTime = 0.0;          // scaled time at the last physics step
  uint64_t frameCount = 0;
  uint64_t physicsStepCount = 0;   // physics steps run since start
  bool inPhysicsStep = false;
};

// The running engine's clock.
Clock& clock();

}  // namespace tx
