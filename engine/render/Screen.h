#pragma once

namespace tx {

// The device screen as the game sees it. The app sets the size; the game sets the sleep time-out.
struct Screen {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;

  int width = 1280;
  int height = 720;
  int sleepTimeout = SystemSetting;
  bool fullScreen = false;

  static Screen& get();
};

}  // namespace tx
