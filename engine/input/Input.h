#pragma once
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/math/Vec.h"

namespace tx {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int id = 0;
  Vec2 position;  // screen pixels, origin bottom-left
  Vec2 delta;
  TouchPhase phase = TouchPhase::Began;
};

// Device input as the game reads it. The desktop client and the automation script write it.
class Input {
 public:
  static Input& get();

  // Sideways tilt of the device, −1..1 (the acceleration's x).
  Vec3 acceleration;
  std::vector<Touch> touches;

  bool key(const std::string& name) const { return held_.count(name) > 0; }
  bool keyDown(const std::string& name) const { return down_.count(name) > 0; }
  bool keyUp(const std::string& name) const { return up_.count(name) > 0; }
  void pressKey(const std::string& name);
  void releaseKey(const std::string& name);
  // Clears the per-frame key edges; the engine calls it at the end of each frame.
  void endFrame();
  void reset();

 private:
  std::unordered_set<std::string> held_, down_, up_;
};

}  // namespace tx
