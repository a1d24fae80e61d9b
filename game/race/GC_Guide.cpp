/*
 * Runs a race with a single car, the player's, from spawn to the return to the menu scene.
 * GameStart spawns the car and stores its vehicle and driver in the controller, LoadMaps ties them
 * to input, camera and HUD, GameRacing opens the control choice, and GameOver closes the race. The
 * steps have to come in that order, since LoadMaps and GameOver work on the references GameStart
 * stored. If GameStart gives up early those references stay null, and the later methods test for
 * that.
 */
#include "game/race/GC_Guide.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/CarManager.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/SetManager.h"
#include "game/race/GameInfoView.h"
#include "game/race/GamePlay.h"
#include "game/race/GameView.h"
#include "game/race/GuideHud.h"
#include "game/race/GuideView.h"
#include "game/race/InputSystem.h"
#include "game/race/Level.h"
#include "game/race/PauseView.h"
#include "game/shell/GameContext.h"
#include "game/shell/PoolManager.h"
#include "game/vehicles/AIWaypointsContainer.h"
#include "game/vehicles/PlayShare.h"
#include "game/vehicles/RankWaypointsContainer.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_Camera.h"
#include "game/vehicles/Zelk_CarControllerV3.h"

GC_Guide::GC_Guide() {
  // As the classic race: the lap label on show, the elimination's widgets gone.
  if (GameInfoView* info = GameInfoView::Instance.get()) {
    if (info->txtLap) info->txtLap->object().setActive(true);
    info->DestroySomeThing();
  }
}

// The references and car lists are filled only after the last check, so a failed start leaves the
// controller without a player instead of with a half-built one.
void GC_Guide::GameStart(const std::vector<tx::Ref<AIWaypointsContainer>>& points,
                         const std::vector<tx::Ref<tx::SceneObject>>& aiSpawnPoint) {
  (void)aiSpawnPoint;  // the player starts at the layout's own spawn point, alone
  GamePlay* play = GamePlay::Instance.get();
  Level* level = play ? play->currentLevel.get() : nullptr;
  GameContext* ctx = GameContext::gameContext.get();
  Car* car = CarManager::Instance ? CarManager::Instance->currentCar : nullptr;
  if (!play || !level || !ctx || !car || !level->playerSpawnPoint) {
    tx::Log::error(
        "GC_Guide.GameStart: no race root, layout with a spawn point, application root or current car");
    return;
  }
  // The empty test also covers points[0] below, which is the line the player's driver is given.
  if (points.empty() || !play->rankWay) {
    tx::Log::error("GC_Guide.GameStart: the layout has no driving line or ranking line");
    return;
  }

  // The car id doubles as the index into prefabs. With 5 entries, ids 0 to 4 pass, while -1 and 5
  // give a null model; testing for negatives first matters because the cast to size_t would turn
  // -1 into a huge index.
  PlayShare* model = car->id >= 0 && car->id < static_cast<int>(ctx->prefabs.size())
                         ? ctx->prefabs[static_cast<size_t>(car->id)].model.get()
                         : nullptr;
  if (!model) {
    tx::Log::error("GC_Guide.GameStart: no template for the player's car " + std::to_string(car->id));
    return;
  }
  const tx::Transform& slot = level->playerSpawnPoint->transform();
  tx::SceneObject* obj = tx::engine().instantiate(model->object(), slot.position(), slot.rotation());
  // These components can only be looked up on the spawned instance, so a failure here has to
  // destroy it again or a car nobody controls would stay on the track.
  auto* p = obj->getComponent<Zelk_AICarController>();
  if (!p || !p->carController) {
    tx::Log::error("GC_Guide.GameStart: the player's car template has no driver or no vehicle");
    tx::engine().destroy(obj);
    return;
  }
  playerCarControll = p->carController;
  playerAICarControll = p;
  // The driver's two lap fields and the controller's lapTemp start from the same value, so no lap
  // change is pending at the start.
  p->lap = p->lapTemp = lapTemp = level->startLap;
  p->SetAiInfo("You", car->carname, car->carRate, car->CurrentMaxSpeed(), car->CurrentAcc());
  p->waypointsContainer = points[0];
  p->currentRankWaypoint = level->currentRankWayPoint;
  if (auto* share = p->getComponent<PlayShare>()) share->SetCubeMap(play->cm);
  for (const auto& line : points)
    if (line) line->target = &p->object();
  p->SetRankWayPoint(play->rankWay.get(), isForward, level->startLap, level->startRank, level->endRank,
                     level->startRank, level->currentRankWayPoint);

  // Both lists hold the same car but are separate vectors: taking it out of activeCars leaves cars
  // as it was.
  cars = {tx::Ref<Zelk_AICarController>(p)};
  activeCars = cars;
  p->carController->Run(false);
  p->carController->setEnabled(false);
  // With a non-kinematic body, physics acts on the car even while its vehicle component is
  // disabled.
  if (p->rigid) p->rigid->setIsKinematic(false);
  rankTemp = 1;
}

void GC_Guide::LoadMaps() {
  PoolManager::Instance()->InitAllPool();
  if (PauseView* pause = PauseView::Instance.get()) pause->SetCamera();
  if (InputSystem::Instance) InputSystem::Instance->carController = playerCarControll;
  if (Zelk_Camera* camera = Zelk_Camera::Instance.get()) {
    // GetPlayerCar takes no argument, so the car is put into playerCar before the call.
    camera->playerCar = playerCarControll ? &playerCarControll->object() : nullptr;
    camera->GetPlayerCar();
    if (camera->cam) camera->cam->setEnabled(false);
    camera->InitCameraType(SetManager::Instance ? SetManager::Instance->CameraType() : 0);
  }
  if (GameInfoView* info = GameInfoView::Instance.get()) {
    setLabel(info->txtNos,
             "X" + std::to_string(PlayerManager::Instance ? PlayerManager::Instance->Nos() : 0));
    info->Show(1, 1, currentMap() ? currentMap()->lap : 1);
  }
  // The gauge starts empty: drifting fills it, and the nitro lesson spends none of it.
  fullTime = 0;
  // Draws the zero just set; showGauge does nothing without a player car, so this relies on
  // GameStart having succeeded.
  showGauge();
  if (GameView* hud = GameView::Instance.get()) hud->ShowOrHideColorAAni(false);
  if (GuideHud* guide = GuideHud::Instance.get())
    guide->InitInGuideScene();
  else
    tx::Log::warning("GC_Guide.LoadMaps: the tutorial scene's HUD has no tutorial handlers");
}

void GC_Guide::GameRacing() {
  GameControll::GameRacing();
  // Hiding comes after the base call, so it has the last word over whatever the green light does
  // to the HUD.
  if (GameView* hud = GameView::Instance.get()) hud->Hide();
  if (GuideView* guide = GuideView::Instance.get()) guide->ShowSelectControll();
}

void GC_Guide::CalculateStar(int rank) {
  (void)rank;
  // Finishing is enough for full stars, whatever the rank.
  star = 3;
}

void GC_Guide::GameOver() {
  // A second call must not load the scene or write the profile again.
  if (over) return;
  over = true;
  start = false;
  // Joins the three clock parts into seconds: minute 1, second 23 and millisecond 0.45 give 83.45.
  alltime = static_cast<float>(minute) * 60.0f + static_cast<float>(second) + millisecond;
  // LateUpdate stops ranking once over is set, so this last pass is made by hand, before the rank
  // is read.
  CalcuCarsDisAndRank();
  Zelk_AICarController* p = player();
  CalculateStar(p ? p->rank : 1);
  if (p) {
    // The driver component takes the wheel from the player. Its driving index is set to the
    // ranking index, so it carries on from the progress counted for the player.
    if (playerCarControll) playerCarControll->AIController = true;
    p->setEnabled(true);
    p->nextWaypoint = p->nextRankWaypoint;
  }
  if (GameInfoView::Instance && GameInfoView::Instance->UIGameObject)
    GameInfoView::Instance->UIGameObject->setActive(false);
  if (GameView::Instance) GameView::Instance->Hide();
  if (InputSystem::Instance) InputSystem::Instance->setEnabled(false);
  if (PlayerManager::Instance)
    PlayerManager::Instance->SetGuideEd(true);
  else
    tx::Log::error("GC_Guide.GameOver: no profile to mark the tutorial as done in");
  // Comes last because the steps above still use objects of the race scene.
  tx::engine().loadScene(kMenuScene);
}
