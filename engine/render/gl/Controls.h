#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/math/Vec.h"
#include "engine/render/KeyMap.h"

namespace tx::gl {

// Turns the desktop's keyboard, gamepad, mouse and touch screen into what the game reads from a
// phone: the named keys of tx::keys in tx::Input, the sideways tilt in Input::acceleration.x (eased towards
// the held direction as a phone is tilted, and back to level when let go), touches in Input::touches and
// pointer events for the interface. Knows nothing of SDL's event loop; the window feeds it.
class Controls {
 public:
  // Gamepad buttons and axes, numbered as SDL's game controller numbers them.
  enum Pad {
    PadA = 0,
    PadB = 1,
    PadX = 2,
    PadY = 3,
    PadBack = 4,
    PadStart = 6,
    PadLeftShoulder = 9,
    PadRightShoulder = 10,
    PadLeft = 13,
    PadRight = 14
  };
  enum Axis { AxisLeftX = 0, AxisTriggerLeft = 4, AxisTriggerRight = 5 };

  static constexpr int kMousePointer = 0;    // the mouse acts as the first finger
  static constexpr float kTiltRate = 4.0f;   // tilt units per second towards a held side
  static constexpr float kLevelRate = 6.0f;  // back to level when let go
  static constexpr float kStickDeadZone = 0.15f;

  // Keys by SDL scancode. A repeat (key held down) changes nothing.
  void keyDown(int scancode, bool repeat = false);
  void keyUp(int scancode);
  void padButton(int button, bool down);
  void padAxis(int axis, float value);  // -1..1 (triggers 0..1)

  // Pointers in window pixels, origin bottom-left; `id` 0 is the mouse, fingers 1 and up.
  void pointerDown(int id, Vec2 position);
  void pointerMove(int id, Vec2 position);
  void pointerUp(int id, Vec2 position);
  // Mouse-wheel notches (SDL's wheel y: positive away from the player), added to this frame's
  // Input::scrollDelta.
  void wheel(float notches);

  // Once per frame before it runs: eases the tilt by the real time passed and writes it.
  void update(float realSeconds);
  // Lets go of everything (the window lost focus, so no key stays stuck).
  void releaseAll();

  float tilt() const { return tilt_; }
  // The back key was pressed: the game leaves after this frame.
  bool backPressed() const { return backPressed_; }

  // The key map, keyboard first then gamepad (the same list as tx::desktopKeyMap()).
  static const std::vector<KeyBinding>& bindings() { return desktopKeyMap(); }
  // The game key a scancode or a gamepad button stands for, empty when none.
  static std::string gameKeyForScancode(int scancode);
  static std::string gameKeyForPadButton(int button);

 private:
  void hold(const std::string& source, const std::string& gameKey, bool down);
  float tiltTarget() const;

  std::map<std::string, std::set<std::string>> holders_;  // game key -> what holds it
  float stick_ = 0;
  bool stickLeft_ = false, stickRight_ = false;
  bool triggerLeft_ = false, triggerRight_ = false;
  float tilt_ = 0;
  bool backPressed_ = false;
  std::map<int, Vec2> pointers_;
};

}  // namespace tx::gl
