/*
 * Keeps the race clock, watches for driving the wrong way and passes requests from the cars on to
 * the camera and the traffic spawner. Frame time gathers as a fraction of a second, each whole
 * second moves on to the seconds and minutes, and the labels are written from those fields. A
 * separate late step ranks the cars and then checks the player's direction, until the race is
 * over. HUD, camera and spawner are looked up at each use and may be absent.
 */
#include "game/race/GameControll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/data/Amount.h"
#include "game/data/MapManager.h"
#include "game/race/GameInfoView.h"
#include "game/race/GameModes.h"
#include "game/race/GamePlay.h"
#include "game/race/Level.h"
#include "game/vehicles/EasyAISpawn.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_Camera.h"
#include "game/vehicles/Zelk_CarControllerV3.h"

GameControll::GameControll() {
  if (GamePlay::Instance && GamePlay::Instance->currentLevel)
    isForward = GamePlay::Instance->currentLevel->isForward;
  const Map* map = currentMap();
  // Percent chances that AiNos rolls against for ranks 6, 2 and 1. Without a current map the lower
  // value applies.
  probability0 = probability1 = probability2 = map && map->isexam ? 70.0f : 35.0f;
}

GameControll::~GameControll() = default;

Map* GameControll::currentMap() { return MapManager::Instance ? MapManager::Instance->currentMap : nullptr; }

void GameControll::setLabel(const tx::Ref<tx::Text>& label, const std::string& text) {
  if (label) label->setText(text);
}

Zelk_AICarController* GameControll::player() const { return playerAICarControll.get(); }

// Returns a fresh list of plain pointers, so a caller may change activeCars while looping over it.
// The pointers own nothing and should not be kept beyond the call that asked for them.
std::vector<Zelk_AICarController*> GameControll::liveActiveCars() const {
  std::vector<Zelk_AICarController*> out;
  out.reserve(activeCars.size());
  for (const auto& c : activeCars)
    if (c) out.push_back(c.get());
  return out;
}

// ---- clock ----

void GameControll::SecondTicked() {
  second = SaturatingAdd(second, 1);
  GameInfoView* info = GameInfoView::Instance.get();
  // Rolls over before the seconds label is written, so after 59 the label shows zero and not 60.
  if (second >= 60) {
    minute = SaturatingAdd(minute, 1);
    second = 0;
    if (info) setLabel(info->txtMinute, tx::text::number(minute, mm) + m);
  }
  if (info) setLabel(info->txtSecond, tx::text::number(second, mm) + m);
}

void GameControll::RefreshFastLabels(float delta) {
  txtUpdateTimer += delta;
  // At 60 frames a second this lets a refresh through about every seventh frame, which saves
  // rebuilding the strings each frame.
  if (txtUpdateTimer <= 0.1f) return;
  txtUpdateTimer = 0;
  GameInfoView* info = GameInfoView::Instance.get();
  if (!info) return;
  setLabel(info->txtMilliSecond, HundredthsText());
  // The factor applies to the display alone: a CurrentSpeed of 100 reads 150, while game code goes
  // on comparing the raw value.
  if (playerCarControll)
    setLabel(info->txtCurrentSpeed, tx::text::number(playerCarControll->CurrentSpeed * 1.5f, mmm));
}

std::string GameControll::HundredthsText() const {
  return tx::text::number(std::clamp(std::lround(millisecond * 100.0f), 0L, 99L), mm);
}

void GameControll::ShowClock() {
  GameInfoView* info = GameInfoView::Instance.get();
  if (!info) return;
  setLabel(info->txtMinute, tx::text::number(minute, mm) + m);
  setLabel(info->txtSecond, tx::text::number(second, mm) + m);
  setLabel(info->txtMilliSecond, HundredthsText());
}

void GameControll::CalculateAndUpdateTime() {
  const float delta = tx::clock().deltaTime;
  millisecond += delta;
  if (millisecond >= 1.0f) {
    // millisecond holds a fraction of a second. Subtracting keeps the remainder, so 0.99 + 0.02
    // leaves 0.01 and the clock does not drift. One second is counted per call; a longer frame
    // leaves the rest for the next calls.
    millisecond -= 1.0f;
    SecondTicked();
  }
  RefreshFastLabels(delta);
}

// ---- frame work: ranking and the wrong way ----

void GameControll::LateUpdate() {
  if (over) return;
  CalcuCarsDisAndRank();
  CheckDir();
}

// Works in two stages: 2 seconds facing the wrong way raise the warning, and just over 2 more put
// the car back on the track. A single frame at 130 degrees or less clears both timers and the
// warning, so only unbroken wrong-way driving counts.
void GameControll::CheckDir() {
  Zelk_AICarController* p = player();
  if (!p || !playerCarControll) return;
  const float delta = tx::clock().deltaTime;
  GameInfoView* info = GameInfoView::Instance.get();
  // The angle has no sign, so turning away to the left or to the right counts alike.
  const float angle = tx::Vec3::angle(p->currentDir, playerCarControll->transform().forward());
  if (angle > 130.0f) {
    checkDirTime += delta;
  } else {
    checkDirTime = 0;
    nixingTimer = 0;
    if (nixing) {
      if (info) info->HideNiXing();
      nixing = false;
    }
  }
  if (checkDirTime >= 2.0f && !nixing) {
    nixing = true;
    if (info) info->ShowNiXing();
    checkDirTime = 0;
  }
  if (nixing) {
    nixingTimer += delta;
    if (nixingTimer > 2.0f) {
      p->RestPos();
      // Both timers restart, so a car still facing backwards gets the full warning time again
      // before another reset.
      checkDirTime = 0;
      nixingTimer = 0;
      nixing = false;
      if (info) info->HideNiXing();
    }
  }
}

// ---- what the cars reach ----

void GameControll::RegisterLookAtMeTran(tx::SceneObject& label) {
  if (Zelk_Camera::Instance) Zelk_Camera::Instance->RegisterLookAtMeTran(label);
}

void GameControll::SetStartCameraPos() {
  if (Zelk_Camera::Instance) Zelk_Camera::Instance->SetStartCameraPos();
}

void GameControll::HideCar(Zelk_AICarController& car) {
  if (EasyAISpawn* traffic = EasyAISpawn::Instacne.get())
    traffic->HideCar(car);
  else
    tx::Log::warning("GameControll.HideCar: no traffic spawner to take back '" + car.object().name + "'");
}

void GameControll::CountCollision() { collisionNum = SaturatingAdd(collisionNum, 1); }

std::optional<CrashClips> GameControll::GetCrashClips() {
  Zelk_Camera* camera = Zelk_Camera::Instance.get();
  if (!camera) return std::nullopt;
  // The clips are filled in by position, so their order has to match the fields of CrashClips.
  return CrashClips{camera->carColMutou, camera->carColTie, camera->carColCar, camera->carColLuZhang};
}
