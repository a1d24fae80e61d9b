// GameMgr's race operations, with the race they drive.
#include "engine/core/Clock.h"
#include "game/common/GameMgr.h"
#include "game/data/Amount.h"
#include "game/data/SetManager.h"
#include "game/race/GameControll.h"
#include "game/race/GameInfoView.h"
#include "game/race/GamePlay.h"
#include "game/race/GameView.h"
#include "game/race/InputSystem.h"
#include "game/race/Level.h"
#include "game/vehicles/Zelk_Camera.h"

void GameMgr::GameStart() {
  if (SetManager::Instance) inputControll = SetManager::Instance->ControlType();
  // The first race of a run and every third after it: the menu opens on the gift.
  if (playnum % 3 == 0) bp = BackPanel::Gift;
  playnum = SaturatingAdd(playnum, 1);
  // The board at the line says GO from the green light on.
  if (GamePlay* play = GamePlay::Instance.get(); play && play->currentLevel && play->currentLevel->currentLAP)
    play->currentLevel->currentLAP->setActive(true);
  if (!gameControll) return;
  gameControll->start = true;
  gameControll->GameRacing();
}

void GameMgr::GameUpdate() {
  if (!gameControll || !gameControll->start) return;
  gameControll->PlayerUseFull();
  gameControll->AiNos();
  gameControll->time += tx::clock().deltaTime;
  gameControll->CalculateAndUpdateTime();
}

void GameMgr::GamePause(bool isPause) {
  GameInfoView* info = GameInfoView::Instance.get();
  if (isPause) {
    if (GameView::Instance) GameView::Instance->ShowPanel();
    if (info && info->UIGameObject) info->UIGameObject->setActive(true);
    tx::clock().timeScale = 1.0f;
  } else {
    if (GameView::Instance) GameView::Instance->Hide();
    if (info && info->UIGameObject) info->UIGameObject->setActive(false);
    tx::clock().timeScale = 0.0f;
  }
}

void GameMgr::SetCamera() {
  if (Zelk_Camera::Instance) Zelk_Camera::Instance->PlayerChangeCamera();
}

void GameMgr::SetControll() {
  inputControll = inputControll + 1 > 1 ? 0 : inputControll + 1;
  if (InputSystem::Instance) InputSystem::Instance->SwitchController(inputControll);
}
