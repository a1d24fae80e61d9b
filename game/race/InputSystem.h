#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Zelk_CarControllerV3;

// Turns touches and tilt into the player's steering, throttle and brake. Two schemes: 0 tilt steering
// (on-screen brake and nitro), 1 button steering. The HUD's buttons forward presses here; the desktop's
// game keys are read here too, as the same presses.
class InputSystem : public tx::Component {
  TX_COMPONENT(InputSystem)
 public:
  enum class InputType { Mobile = 0, Keyboard = 1 };

  static inline tx::Ref<InputSystem> Instance;

  InputType controllType = InputType::Mobile;
  tx::Ref<Zelk_CarControllerV3> carController;
  tx::Ref<tx::SceneObject> aControll;  // button-steering controls
  tx::Ref<tx::SceneObject> gControll;  // tilt controls
  float accelSmooth = 1.0f;
  bool accelInput = false;
  bool arrowInput = false;
  bool left = false, right = false;
  bool gas = false;
  bool brake = false;
  bool inputDownBrake = false;
  // The desktop's keys drive the same inputs (tilt from the arrows, held buttons, brake, nitro, pause,
  // camera); off in tests that press the on-screen buttons only.
  bool desktopKeys = true;

  // 0 tilt, 1 buttons; any other value leaves both groups as they are and steers nothing.
  void SwitchController(int i);
  // Any brake button of the race: a drift brake when pressed while steering above 40, else a plain brake.
  void Brake(bool state);
  // The tutorial's brake.
  void Brake(bool state, bool guideCanDift);

  void onCreate() override;
  void onStart() override;
  void onFrame() override;

 private:
  // The game keys of tx::Input as presses of the HUD's buttons.
  void ReadKeys();
  // The per-frame steering, throttle and brake rules on the player's car.
  void Drive(Zelk_CarControllerV3& car, float d);

  bool keyBrakeHeld = false;  // a brake press came from the key, so its release is the key's too
};
