#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

// Publishes the real time between frames, for animations that must move while the game's clock
// stands still (pause, tutorial stops, photo mode).
class TimeWJ : public tx::Component {
  TX_COMPONENT(TimeWJ)
 public:
  // Real seconds since start-up at the previous frame.
  float lastTime = 0;
  // Real seconds between the last two frames.
  static inline float DeltaTime = 0;

  // Counts from its creation, so its first frame reports the time since then, not since start-up
  // (a race scene loaded minutes into a run would otherwise jump every real-time animation).
  void onCreate() override;
  void onEnable() override;
  void onFrame() override;

  // DeltaTime while a live TimeWJ publishes it; otherwise the engine's real frame delta, so real-time
  // animations also move in scenes that carry none.
  static float RealDeltaTime();

 private:
  static inline tx::Ref<TimeWJ> publisher;
};
