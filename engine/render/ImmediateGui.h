#pragma once
#include <string>
#include <vector>

#include "engine/math/Vec.h"

namespace tx {

// Text labels drawn in screen pixels during the interface pass (on-screen logs, frame-rate overlay).
// Labels are queued each frame and cleared once the frame has been drawn.
struct GuiLabel {
  Rect rect;  // pixels, origin top-left
  std::string text;
  int fontSize = 14;
  Color color = Color::white();
};

class ImmediateGui {
 public:
  static void label(const Rect& rect, std::string text, int fontSize = 14, Color color = Color::white());
  static const std::vector<GuiLabel>& labels();
  static void clear();
};

}  // namespace tx
