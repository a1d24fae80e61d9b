#pragma once

// Runs a timer up to `period` and back down to 0, over and over; progress() is timer / period.
struct PingPong {
  bool add = false;
  float timer = 0;

  // At or above the period it turns down, at or below 0 it turns up, in between it keeps going.
  float step(float dt, float period) {
    if (timer >= period)
      add = false;
    else if (timer <= 0)
      add = true;
    timer += add ? dt : -dt;
    return progress(period);
  }
  float progress(float period) const { return period > 0 ? timer / period : 1.0f; }
};
