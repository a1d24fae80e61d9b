/*
 * Keeps a set of input flags that Drive turns into steering, throttle and brake values on the
 * player's car each frame. SwitchController picks the steering source Drive reads, while the two
 * Brake overloads change the flags and also write to the car directly. ReadKeys runs first in
 * onFrame, so a key pressed in a frame already counts in that frame's Drive. Without a car, or
 * under autopilot, the flags can still change but Drive does not run.
 */
#include "game/race/InputSystem.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/input/Input.h"
#include "engine/render/KeyMap.h"
#include "game/common/GameMgr.h"
#include "game/race/GameControll.h"
#include "game/race/GameInfoView.h"
#include "game/race/GameView.h"
#include "game/shell/GameContext.h"
#include "game/vehicles/Zelk_Camera.h"
#include "game/vehicles/Zelk_CarControllerV3.h"

namespace {

// The car drives itself under --autopilot: nothing of the player's reaches it.
bool autopilot() { return GameContext::gameContext && GameContext::gameContext->gameConfig.autopilot; }

void setCameraDamping(float damping) {
  if (Zelk_Camera::Instance) Zelk_Camera::Instance->targetMaxRotationDamping = damping;
}

GameControll* race() { return GameMgr::Instance ? GameMgr::Instance->gameControll.get() : nullptr; }

}  // namespace

void InputSystem::onCreate() { Instance = this; }

void InputSystem::onStart() { controllType = InputType::Mobile; }

void InputSystem::SwitchController(int i) {
  accelInput = false;
  arrowInput = false;
  if (i == 1) {
    if (aControll) aControll->setActive(true);
    if (gControll) gControll->setActive(false);
    arrowInput = true;
  } else if (i == 0) {
    if (aControll) aControll->setActive(false);
    if (gControll) gControll->setActive(true);
    accelInput = true;
  }
}

void InputSystem::Brake(bool state) {
  Zelk_CarControllerV3* car = carController.get();
  if (state) {
    if (car && std::fabs(car->steerInput) >= 0.05f && car->CurrentSpeed > 40.0f) {
      // Braking into a corner at speed tightens the turn instead of slowing the car.
      inputDownBrake = true;
      car->highspeedsteerAngle = 60.0f;
      car->brakeTorque = 1000.0f;
      accelSmooth = 2.5f;
      setCameraDamping(3.0f);
    } else {
      brake = true;
      if (car) car->brakeInput = 1.0f;
    }
    return;
  }
  // The release cannot tell which branch the press took, so it undoes both of them.
  if (car && car->behaviorType == BehaviorType::Drift) car->SetRacing();
  setCameraDamping(8.0f);
  inputDownBrake = false;
  if (car) car->brakeInput = 0.0f;
  // Drive clears gas while braking at low speed; unless it is raised again here, the throttle
  // would stay at zero after the release.
  gas = true;
  brake = false;
  if (car) car->brakeTorque = car->initialBrakeTorque;
  accelSmooth = 1.0f;
}

// Speed and steering are not looked at here: guideCanDift alone decides between a drift and a
// plain brake.
void InputSystem::Brake(bool state, bool guideCanDift) {
  Zelk_CarControllerV3* car = carController.get();
  if (state) {
    brake = true;
    if (guideCanDift) {
      if (car) car->SetDrift();
      accelSmooth = 2.5f;
    } else if (car) {
      car->brakeInput = 1.0f;
    }
    return;
  }
  if (car) {
    car->brakeInput = 0.0f;
    car->SetRacing();
  }
  brake = false;
  gas = true;
  accelSmooth = 2.0f;
}

void InputSystem::onFrame() {
  if (desktopKeys) ReadKeys();
  Zelk_CarControllerV3* car = carController.get();
  if (!car || autopilot()) return;
  Drive(*car, tx::clock().deltaTime);
}

void InputSystem::Drive(Zelk_CarControllerV3& car, float d) {
  if (accelInput) {
    car.steerInput = tx::Input::get().acceleration.x * accelSmooth;
  } else if (arrowInput) {
    // Each side is clamped to its own half, so opposite lock is dropped at once: from 0.6, a left
    // press gives 0 in that frame and reaches -1 about half a second later.
    if (left) car.steerInput = tx::clamp(car.steerInput - 2.0f * d, -1.0f, 0.0f);
    if (right) car.steerInput = tx::clamp(car.steerInput + 2.0f * d, 0.0f, 1.0f);
    if (!left && !right) car.steerInput = tx::lerp(car.steerInput, 0.0f, 5.0f * d);
  }
  // The throttle fills from 0 to 1 in a third of a second; the clamp below stops it there.
  if (gas) car.gasInput += 3.0f * d;
  // A brake held at low speed stops the car, and then backs it up.
  if (brake && car.direction == 1 && car.CurrentSpeed < 30.0f) {
    car.brakeInput += 5.0f * d;
    gas = false;
    car.gasInput = 0.0f;
  }
  car.gasInput = tx::clamp01(car.gasInput);
  car.brakeInput = tx::clamp01(car.brakeInput);
  // While a cornering brake is held the angle stays at the 60 Brake gave it. After the release it
  // falls by 15 a second, reaching the floor of 20 in about 2.7 seconds.
  if (!inputDownBrake) car.highspeedsteerAngle = std::fmax(car.highspeedsteerAngle - 15.0f * d, 20.0f);
}

void InputSystem::ReadKeys() {
  const tx::Input& in = tx::Input::get();
  // Releases always go through, so a key let go while the HUD is hidden does not stay held.
  if (in.keyUp(tx::keys::Left)) left = false;
  if (in.keyUp(tx::keys::Right)) right = false;
  if (in.keyUp(tx::keys::Brake) && keyBrakeHeld) {
    keyBrakeHeld = false;
    Brake(false);
  }
  // Presses count only while the HUD's race buttons could take them.
  GameView* hud = GameView::Instance.get();
  if (!hud || !hud->RaceButtonsLive()) return;
  if (!autopilot()) {
    if (in.keyDown(tx::keys::Left)) left = true;
    if (in.keyDown(tx::keys::Right)) right = true;
    if (in.keyDown(tx::keys::Brake) && !keyBrakeHeld) {
      keyBrakeHeld = true;
      Brake(true);
    }
    if (in.keyDown(tx::keys::NitroSmall)) hud->OnDownOnlyInGameScene(nullptr);
    GameInfoView* info = GameInfoView::Instance.get();
    const bool infoShown = info && info->UIGameObject && info->UIGameObject->activeInHierarchy();
    if (in.keyDown(tx::keys::NitroBig) && infoShown)
      if (GameControll* c = race()) c->UseFullInGame(true);
  }
  if (in.keyDown(tx::keys::Camera)) hud->OnBtnCameraClick();
  // Last: the pause hides the HUD.
  if (in.keyDown(tx::keys::Pause)) hud->OnBtnPauseClick();
}
