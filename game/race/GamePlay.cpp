/*
 * Builds a race out of the scene's layouts and then keeps it ticking. StartGame picks a layout,
 * creates the controller, publishes it to GameMgr and the scene, and destroys the other layouts.
 * StarGame has to come later, because it plays the grid sweep with the camera copy and the layout
 * that StartGame left in csa and currentLevel. While the race runs, physics steps go through
 * GameMgr and the ranking update goes to the controller directly.
 */
#include "game/race/GamePlay.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "game/common/GameMgr.h"
#include "game/data/MapManager.h"
#include "game/race/CameraStartAni.h"
#include "game/race/GameControll.h"
#include "game/race/Level.h"
#include "game/shell/SoundManager.h"
#include "game/vehicles/RaceLinks.h"
#include "game/vehicles/Zelk_Camera.h"

void GamePlay::onCreate() { Instance = this; }

void GamePlay::onDestroy() {
  // StartGame gives the link a bare pointer, which does not keep the controller alive, so the link
  // is cleared before this object goes.
  if (tx::Scene* scene = object().scene()) RaceLinks::set(*scene, nullptr);
  // Another GamePlay may have registered itself since; its entry is left alone.
  if (Instance == this) Instance = nullptr;
}

void GamePlay::StartGame() {
  if (Zelk_Camera::Instance && Zelk_Camera::Instance->cam) Zelk_Camera::Instance->cam->setEnabled(false);
  if (csa) {
    tx::SceneObject* copy = tx::engine().instantiate(csa->object());
    // A name of its own: the sweep and the template it came from are told apart by path.
    copy->name = "GridCamera";
    csa = copy->getComponent<CameraStartAni>();
    if (csa && csa->camera) csa->camera->setActive(false);
  }

  Map* map = MapManager::Instance ? MapManager::Instance->currentMap : nullptr;
  // Past this check map is null only when guideScene is set, which the two conditionals on map
  // below rely on.
  if (!map && !guideScene) {
    tx::Log::error("GamePlay.StartGame: no current map");
    return;
  }
  const int index = guideScene ? 0 : map->levelindex;
  // With three layouts, 0 to 2 pass, while 3, -1 or an empty slot ends the start before a
  // controller exists.
  if (index < 0 || index >= static_cast<int>(levels.size()) || !levels[static_cast<size_t>(index)]) {
    tx::Log::error("GamePlay.StartGame: the scene has no layout " + std::to_string(index));
    return;
  }
  currentLevel = levels[static_cast<size_t>(index)];
  rankWay = currentLevel->rankWay;
  aiways = currentLevel->aiways;

  auto controller = GameControll::CreateControl(guideScene, map ? map->gameMode : GameMode::Classics);
  if (GameMgr::Instance) GameMgr::Instance->gameControll = controller;

  currentLevel->object().setActive(true);
  if (csa)
    for (size_t i = 0; i < csa->fonts.size() && i < 3; ++i)
      if (csa->fonts[i]) csa->fonts[i]->setActive(false);
  for (auto& level : levels)
    if (level && level != currentLevel) tx::engine().destroy(&level->object());

  if (SoundManager::Instance)
    SoundManager::Instance->PlayBGM("BGM" + std::to_string(tx::Random::range(1, 5)));

  if (controller) {
    // The cars made next find the race through the scene.
    if (tx::Scene* scene = object().scene()) RaceLinks::set(*scene, controller.get());
    controller->GameStart(aiways, currentLevel->aiSpawnPoint);
    controller->InitPlayer();
    controller->LoadMaps();
  }
  GameMgr::bp = BackPanel::Cars;
}

void GamePlay::StarGame() {
  if (!csa || !currentLevel) {
    tx::Log::error("GamePlay.StarGame: no grid camera or no layout");
    return;
  }
  csa->Go = currentLevel->Go;
  csa->object().setActive(true);
  if (tx::SceneObject* slot = currentLevel->playerSpawnPoint.get()) {
    csa->transform().setPosition(slot->transform().position());
    csa->transform().setRotation(slot->transform().rotation());
  }
  csa->startRoutine(csa->StartAni(), "StartAni");
}

void GamePlay::CrateobjInGO(const tx::Ref<tx::SceneObject>& go) {
  if (!currentLevel || !currentLevel->Go || !go) return;
  // The old banner goes first, so the line carries one at a time.
  if (currentLevel->currentLAP) tx::engine().destroy(currentLevel->currentLAP.get());
  tx::SceneObject* copy = tx::engine().instantiate(*go, &currentLevel->Go->transform());
  // The copy hangs under Go, so clearing its local position and rotation puts it on the line
  // whatever placement the prefab was saved with.
  copy->transform().setLocalPosition({});
  copy->transform().setLocalRotation({});
  copy->transform().setLocalScale({3, 3, 3});
  currentLevel->currentLAP = copy;
}

void GamePlay::onPhysicsStep() {
  if (GameMgr::Instance) GameMgr::Instance->GameUpdate();
}

void GamePlay::onLateFrame() {
  // Ranking every second frame. (The odd frames that are multiples of 99 would force a collection
  // where memory is collected; ours is freed as it goes.)
  if (tx::clock().frameCount % 2 != 0) return;
  if (GameMgr::Instance && GameMgr::Instance->gameControll) GameMgr::Instance->gameControll->LateUpdate();
}
