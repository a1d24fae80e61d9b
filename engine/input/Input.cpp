/*
 * Keeps one shared input state in which key presses and releases record edges for one frame, while
 * held keys last until released or reset.
 */
#include "engine/input/Input.h"

namespace tx {

Input& Input::get() {
  static Input input;
  return input;
}

void Input::pressKey(const std::string& name) {
  // Pressing a key already held adds no new edge.
  if (held_.insert(name).second) down_.insert(name);
}
void Input::releaseKey(const std::string& name) {
  if (held_.erase(name)) up_.insert(name);
}
void Input::endFrame() {
  down_.clear();
  up_.clear();
  scrollDelta = 0;
  // Must come before the loop, which would turn Ended touches Stationary and keep them.
  std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
  for (auto& t : touches) {
    t.phase = TouchPhase::Stationary;
    t.delta = {};
  }
}
void Input::reset() {
  acceleration = {};
  scrollDelta = 0;
  touches.clear();
  held_.clear();
  down_.clear();
  up_.clear();
}

}  // namespace tx
