/*
 * Supplies a fixed table that describes the desktop controls as text; nothing here reads a key or
 * binds one.
 */
#include "engine/render/KeyMap.h"

namespace tx {

const std::vector<KeyBinding>& desktopKeyMap() {
  // Built on the first call, then shared by reference. gameKey is no unique lookup key:
  // keys::Brake stands in both a keyboard and a gamepad row, and the stick row's "left / right" is
  // display text that matches none of the keys constants.
  static const std::vector<KeyBinding> list = {
      {"Left arrow, A", keys::Left, "tilt left (tilt steering) / the left button (button steering)"},
      {"Right arrow, D", keys::Right, "tilt right (tilt steering) / the right button (button steering)"},
      {"Space, S, Down arrow", keys::Brake, "brake (while steering fast: drift brake)"},
      {"N, Shift", keys::NitroSmall, "small nitro"},
      {"B", keys::NitroBig, "big nitro"},
      {"P, Escape", keys::Pause, "pause"},
      {"C", keys::Camera, "change the camera"},
      {"Backspace", keys::Back, "the phone's back key: leaves the game"},
      {"Mouse, touch screen", "", "touches on the screen"},
      {"F11", "", "full screen on or off"},
      {"Gamepad left stick, D-pad", "left / right", "tilt and the steering buttons"},
      {"Gamepad A, left trigger", keys::Brake, "brake"},
      {"Gamepad X, right shoulder", keys::NitroSmall, "small nitro"},
      {"Gamepad Y, right trigger", keys::NitroBig, "big nitro"},
      {"Gamepad Start", keys::Pause, "pause"},
      {"Gamepad Back", keys::Camera, "change the camera"},
  };
  return list;
}

}  // namespace tx
