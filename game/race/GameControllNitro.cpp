// The player's two boosts (the gauge and the charges) and the opponents' nitro rolls.
#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/data/Amount.h"
#include "game/data/PlayerManager.h"
#include "game/data/SetManager.h"
#include "game/race/GameControll.h"
#include "game/race/GameInfoView.h"
#include "game/race/GameView.h"
#include "game/race/PauseView.h"
#include "game/shell/SoundManager.h"
#include "game/ui/CameraEffects.h"
#include "game/ui/ColorAni.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_Camera.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "game/vehicles/Zelk_WheelCollider.h"

namespace {

void playSound(const char* name) {
  if (SoundManager::Instance) SoundManager::Instance->PlayAudio(name);
}

void setFlame(const tx::Ref<tx::SceneObject>& flame, bool on) {
  if (flame) flame->setActive(on);
}

// The blur (when the setting has it) and the nitro loop at the sound volume.
void boostEffects(Zelk_CarControllerV3& car, const tx::Ref<RadialBlurEffect2>& blur) {
  if (blur && SetManager::Instance && SetManager::Instance->Blur() && !blur->enabled())
    blur->setEnabled(true);
  if (car.NOSSound) {
    // The volume is read as each boost starts, so a changed setting is heard from the next boost
    // on.
    if (SetManager::Instance) car.NOSSound->volume = SetManager::Instance->SoundVolume();
    car.NOSSound->play();
  }
}

}  // namespace

void GameControll::showGauge() {
  GameInfoView* info = GameInfoView::Instance.get();
  if (!info || !info->imgFuel || !playerCarControll) return;
  const float capacity = playerCarControll->initialFuel;
  // A car with 3 of 6 seconds stored fills half the gauge; a capacity of zero shows empty instead
  // of dividing by zero.
  info->imgFuel->setFillAmount(capacity > 0 ? fullTime / capacity : 0.0f);
}

// Caps the gauge at the car's capacity: 9 seconds plus 3 with room for 10 gives 10. Without a
// player car the capacity counts as 0.
void GameControll::AddFull(int ft) {
  const float capacity = playerCarControll ? playerCarControll->initialFuel : 0.0f;
  fullTime = std::min(fullTime + static_cast<float>(ft), capacity);
  showGauge();
}

void GameControll::UseFullInGame() {
  Zelk_CarControllerV3* car = playerCarControll.get();
  // Less than one second in the gauge is too little to start a boost.
  if (!car || fullTime < 1.0f) return;
  if (imgfullGLactive) {
    imgfullGLactive = false;
    if (GameView::Instance) GameView::Instance->ShowOrHideColorAAni(false);
  }
  // decliningrate is 1 from the start of a small boost until endBoost, so pressing again cannot
  // add the speed bonus twice. It stays 0 during a big boost, which lets a small one start on top
  // of it.
  if (decliningrate != 0) return;
  maybeSpeak(small_NosMusicName);
  usefulltime = true;
  useFull = true;
  boostEffects(*car, fbp);
  setFlame(car->Flame1, true);
  decliningrate = 1;
  // Added to the current values, so on top of a big boost the top speed gains 60 in all. No
  // matching subtraction exists; endBoost restores the initial values.
  car->maxspeed += 20.0f;
  car->maxEngineRPM += 1000.0f;
  car->engineTorque += 3000.0f;
  cameraMaxFov = 75.0f;
  if (Zelk_Camera::Instance) Zelk_Camera::Instance->speedf = 100;
  playSound(MusicName::smallnos);
}

void GameControll::UseFullInGame(bool showGetNos) {
  Zelk_CarControllerV3* car = playerCarControll.get();
  PlayerManager* profile = PlayerManager::Instance;
  if (profile && profile->Nos() > 0) {
    // Tested before the charge is taken, so a press during a running boost costs nothing.
    if (useFull || !car) return;
    maybeSpeak(big_NosMusicName);
    usenostime = true;
    useFull = true;
    boostEffects(*car, fbp);
    profile->GetNos(1);
    // Tied to the 0.125 in PlayerUseFull, which is 1/8: a full charge of 8 seconds fills the
    // widget and 6 seconds left show 0.75. Change both together.
    nosTime = 8.0f;
    useNosNum = SaturatingAdd(useNosNum, 1);
    setFlame(car->Flame2, true);
    if (GameInfoView* info = GameInfoView::Instance.get()) {
      setLabel(info->txtNos, "X" + std::to_string(profile->Nos()));
      if (info->FullAAni) info->FullAAni->StartShow(false);
    }
    car->maxspeed += 40.0f;
    car->maxEngineRPM += 2000.0f;
    car->engineTorque += 6000.0f;
    cameraMaxFov = 90.0f;
    if (Zelk_Camera::Instance) Zelk_Camera::Instance->speedf = 100;
    playSound(MusicName::bignos);
  } else if (showGetNos) {
    if (PauseView::Instance) PauseView::Instance->ShowGetNos();
  }
}

// Advances the boosts by one frame's time, so it should run once per frame. Without a boost,
// drifting fills the gauge; during one, the gauge or the charge drains until endBoost.
void GameControll::PlayerUseFull() {
  Zelk_CarControllerV3* car = playerCarControll.get();
  if (!car) return;
  const float delta = tx::clock().deltaTime;
  Zelk_Camera* camera = Zelk_Camera::Instance.get();
  auto easeFov = [&](float to) {
    // Covers a share of the remaining distance each frame. At 60 frames a second that is 1/12, so
    // going from 60 to 75 the first step reaches 61.25 and later steps shrink.
    if (camera) camera->maximumFOV = tx::lerp(camera->maximumFOV, to, delta * 5.0f);
  };
  if (!useFull) {
    easeFov(60.0f);
    if (car->driftingNow && fullTime < car->initialFuel) {
      // Drifting earns 2 seconds of boost per second, up to the capacity.
      fullTime = std::min(fullTime + 2.0f * delta, car->initialFuel);
      showGauge();
      if (!imgfullGLactive && fullTime > 1.0f) {
        imgfullGLactive = true;
        if (GameView::Instance) GameView::Instance->ShowOrHideColorAAni(true);
      }
    }
    return;
  }
  // The small boost goes first when both flags are set; nosTime stands still meanwhile and the big
  // boost resumes afterwards.
  if (usefulltime) {
    cameraShake(delta);
    fullTime -= delta;
    easeFov(cameraMaxFov);
    showGauge();
    if (fullTime <= 0) usefulltime = false;
  } else if (usenostime) {
    cameraShake(delta);
    nosTime -= delta;
    GameInfoView* info = GameInfoView::Instance.get();
    if (info && info->imgNostime) info->imgNostime->setFillAmount(nosTime * 0.125f);
    easeFov(cameraMaxFov);
    if (nosTime <= 0) {
      usenostime = false;
      // With another charge in the profile the widget goes back to full, ready for the next press.
      if (PlayerManager::Instance && PlayerManager::Instance->Nos() >= 1 && info) {
        if (info->imgNostime) info->imgNostime->setFillAmount(1.0f);
        if (info->FullAAni) info->FullAAni->StartShow(true);
      }
    }
  }
  // Waits for both flags to drop, since endBoost removes the bonuses of both boosts at once.
  if (!usenostime && !usefulltime) endBoost();
}

void GameControll::cameraShake(float delta) {
  Zelk_CarControllerV3* car = playerCarControll.get();
  Zelk_Camera* camera = Zelk_Camera::Instance.get();
  if (!car || !camera || !camera->cam) return;
  const bool grounded = car->RearLeftWheelCollider && car->RearLeftWheelCollider->isGround;
  if (!grounded || car->CurrentSpeed <= 100.0f || camera->cameraMode != Zelk_Camera::CameraMode::TPS) return;
  // t grows from 0 to 1 in half a second, so the shake fades in. At t 0.5 the random tilt lies
  // within 0.15 degrees either way, and at half of maxspeed that is halved again.
  t = tx::clamp01(t + 2.0f * delta);
  temp2.x = tx::Random::range(-0.3f, 0.3f) * t;
  camera->cam->transform().setLocalEulerAngles(temp2 * (car->CurrentSpeed / car->maxspeed));
}

void GameControll::endBoost() {
  Zelk_CarControllerV3* car = playerCarControll.get();
  t = 0;
  useFull = false;
  if (fbp) fbp->setEnabled(false);
  decliningrate = 0;
  if (car) {
    // Assigning the initial values undoes stacked bonuses in one go and lets no error build up
    // over many boosts.
    car->maxspeed = car->initialMaxSpeed;
    car->engineTorque = car->initialEngineTorque;
    car->maxEngineRPM = car->initialMaxEngingeRPM;
    setFlame(car->Flame1, false);
    setFlame(car->Flame2, false);
    if (car->NOSSound) car->NOSSound->stop();
  }
  if (Zelk_Camera::Instance) Zelk_Camera::Instance->speedf = 150;
}

// Rolls for the opponents each time a little over 13 seconds have gathered. Only ranks 6, 2 and 1
// get a roll, each with its own chance; the player's car is skipped.
void GameControll::AiNos() {
  tempFulltime += tx::clock().deltaTime;
  if (tempFulltime <= 13.0f) return;
  tempFulltime = 0;
  for (Zelk_AICarController* c : liveActiveCars()) {
    if (c == player()) continue;
    float chance = 0;
    if (c->rank == 6)
      chance = probability0;
    else if (c->rank == 2)
      chance = probability1;
    else if (c->rank == 1)
      chance = probability2;
    else
      continue;
    // A chance of 35 wins on rolls 0 to 34.
    if (chance > static_cast<float>(tx::Random::range(0, 100))) c->UseFull();
  }
}
