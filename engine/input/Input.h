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

// Device input as the game reads it. The desktop client and the automation script write it
// between frames; the game reads it during the frame.
class Input {
 public:
  static Input& get();

  // Device acceleration in g; its x is the sideways tilt, −1..1.
  Vec3 acceleration;
  // Touches of this frame. A touch that Began or Moved is Stationary next frame unless moved
  // again; an Ended touch is gone next frame.
  std::vector<Touch> touches;
  int touchCount() const { return static_cast<int>(touches.size()); }
  // Mouse-wheel notches of this frame, positive away from the player (zoom in); 0 on a phone.
  float scrollDelta = 0;

  // Held now; pressed this frame; released this frame. A press and release within one frame
  // shows both edges for that frame.
  bool key(const std::string& name) const { return held_.count(name) > 0; }
  bool keyDown(const std::string& name) const { return down_.count(name) > 0; }
  bool keyUp(const std::string& name) const { return up_.count(name) > 0; }
  bool anyKey() const { return !held_.empty(); }
  void pressKey(const std::string& name);
  void releaseKey(const std::string& name);
  // Moves touches and keys on to the next frame; the engine calls it at the end of each frame.
  void endFrame();
  void reset();

 private:
  std::unordered_set<std::string> held_, down_, up_;
};

}  // namespace tx
