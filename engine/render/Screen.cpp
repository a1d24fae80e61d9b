/*
 * Holds the one shared Screen, created on the first get().
 */
#include "engine/render/Screen.h"

namespace tx {

Screen& Screen::get() {
  static Screen screen;
  return screen;
}

}  // namespace tx
