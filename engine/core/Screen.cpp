/*
 * Keeps the one shared screen size and rejects a width or height below 1, leaving the old size in
 * place.
 */
#include "engine/core/Screen.h"

#include <string>

#include "engine/core/Log.h"

namespace tx {

Screen& Screen::get() {
  static Screen screen;
  return screen;
}

void Screen::setSize(int width, int height) {
  if (width < 1 || height < 1) {
    Log::warning("screen size " + std::to_string(width) + " x " + std::to_string(height) + " ignored");
    return;
  }
  width_ = width;
  height_ = height;
}

}  // namespace tx
