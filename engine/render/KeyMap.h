#pragma once
#include <string>
#include <vector>

namespace tx {

// Names of the driving keys the desktop client writes into tx::Input (Input::get().key(...)).
// On a phone the same actions come from the on-screen buttons and the device tilt.
namespace keys {
inline constexpr const char* Left = "left";    // also eases the tilt towards -1
inline constexpr const char* Right = "right";  // also eases the tilt towards +1
inline constexpr const char* Brake = "brake";
inline constexpr const char* NitroSmall = "nitro_small";
inline constexpr const char* NitroBig = "nitro_big";
inline constexpr const char* Pause = "pause";
inline constexpr const char* Camera = "camera";
inline constexpr const char* Back = "back";  // the phone's back key: the game ends after this frame
}  // namespace keys

// One line of the desktop key map, for the settings screen and the README.
struct KeyBinding {
  std::string keys;     // "Left arrow, A"
  std::string gameKey;  // the tx::Input name, empty for window keys (full screen)
  std::string meaning;  // what it does, as a phone player knows it
};

// The desktop client's keyboard and gamepad map, keyboard first.
const std::vector<KeyBinding>& desktopKeyMap();

}  // namespace tx
