#pragma once
#include "engine/math/Vec.h"

namespace tx {

// The device screen as the game sees it: the one owner of the screen size, which the window (or the
// headless runner) sets and the interface and cameras read. The game sets the sleep time-out.
class Screen {
 public:
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;

  static Screen& get();

  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  // In pixels; anything below 1 x 1 is ignored with a warning.
  void setSize(int width, int height);

  int sleepTimeout = SystemSetting;
  bool fullScreen = false;

 private:
  int width_ = 1280;
  int height_ = 720;
};

}  // namespace tx
