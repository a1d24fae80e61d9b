// The field on the grid, the player's car values, the HUD, input and camera bindings, and the green light.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/Amount.h"
#include "game/data/CarManager.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/SetManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameControll.h"
#include "game/race/GameInfoView.h"
#include "game/race/GamePlay.h"
#include "game/race/GameView.h"
#include "game/race/InputSystem.h"
#include "game/race/Level.h"
#include "game/race/OverView.h"
#include "game/race/PauseView.h"
#include "game/shell/GameContext.h"
#include "game/shell/PoolManager.h"
#include "game/ui/CameraEffects.h"
#include "game/vehicles/AIWaypointsContainer.h"
#include "game/vehicles/EasyAISpawn.h"
#include "game/vehicles/PlayShare.h"
#include "game/vehicles/RankWaypointsContainer.h"
#include "game/vehicles/VehicleTuning.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_Camera.h"
#include "game/vehicles/Zelk_CarControllerV3.h"

namespace {

// A car from a template at a grid slot, with its driver and vehicle; none (logged) otherwise.
Zelk_AICarController* spawnCar(const tx::SceneObject& tmpl, const tx::SceneObject& slot) {
  tx::SceneObject* car =
      tx::engine().instantiate(tmpl, slot.transform().position(), slot.transform().rotation());
  auto* driver = car->getComponent<Zelk_AICarController>();
  // The copy already stands in the scene by now, so one that fails the check is destroyed. Callers
  // get null and leave that slot empty.
  if (!driver || !driver->carController) {
    tx::Log::error("GameControll.GameStart: car template '" + tmpl.name + "' has no driver or no vehicle");
    tx::engine().destroy(car);
    return nullptr;
  }
  return driver;
}

// The grid hold: brakes on, physics off until the green light.
void holdOnGrid(Zelk_AICarController& car) {
  // carController is used unchecked here, which relies on spawnCar having refused cars without
  // one. GameRacing undoes both calls at the green light.
  car.carController->Run(false);
  car.carController->setEnabled(false);
}

}  // namespace

// Sets up the field in a fixed order: opponents, the player's car, the grid hold, the ranking
// line, then a first ranking pass. The checks at the top return before anything is spawned or the
// play count is raised.
void GameControll::GameStart(const std::vector<tx::Ref<AIWaypointsContainer>>& points,
                             const std::vector<tx::Ref<tx::SceneObject>>& aiSpawnPoint) {
  GamePlay* play = GamePlay::Instance.get();
  Level* level = play ? play->currentLevel.get() : nullptr;
  Map* map = currentMap();
  GameContext* ctx = GameContext::gameContext.get();
  Car* car = CarManager::Instance ? CarManager::Instance->currentCar : nullptr;
  if (!play || !level || !map || !ctx || !car) {
    tx::Log::error(
        "GameControll.GameStart: no race root, layout, current map, application root or current car");
    return;
  }
  // Slots 0 to 6 are for opponents and slot 7 is the player's, hence at least eight. An empty
  // points list would also break the random pick of a driving line and the player's use of
  // points[0].
  if (points.empty() || aiSpawnPoint.size() < 8 || !play->rankWay) {
    tx::Log::error(
        "GameControll.GameStart: the layout has no driving line, ranking line or eight grid slots");
    return;
  }

  PoolManager::Instance()->InitAllPool();
  if (PlayerManager* profile = PlayerManager::Instance) profile->SetPlayNum(SaturatingAdd(profile->PlayNum(), 1));

  // Opponent names: the localised list thinned at random to the field, in list order.
  const size_t field = std::min<size_t>(map->aiCars.size(), 7);
  // This is a copy, so the thinning leaves the shared list whole. With 20 names and 7 opponents,
  // 13 are erased one at a time.
  std::vector<std::string> names = TextLuangerManager::aiRacerName;
  while (names.size() > field)
    names.erase(names.begin() + tx::Random::range(0, static_cast<int>(names.size())));
  if (names.size() < field) tx::Log::warning("GameControll.GameStart: fewer racer names than opponents");

  // The same index picks the table row, the grid slot and the name. A car that can't be made
  // leaves a gap on the grid, and the later ones keep their own slots.
  for (size_t i = 0; i < field; ++i) {
    const AiCar& row = map->aiCars[i];
    tx::SceneObject* tmpl = ctx->GetAICarByName(row.carname);
    if (!tmpl || !aiSpawnPoint[i]) {
      tx::Log::error("GameControll.GameStart: no opponent template '" + row.carname + "' or grid slot");
      continue;
    }
    Zelk_AICarController* driver = spawnCar(*tmpl, *aiSpawnPoint[i]);
    if (!driver) continue;
    driver->waypointsContainer = points[tx::Random::range(0, static_cast<int>(points.size()))];
    // Draws of 3 to 9 out of 0 to 9 pass, so about seven opponents in ten have isRaycast set.
    driver->isRaycast = tx::Random::range(0, 10) > 2;
    // When the names run out, the opponent races under its car's table name.
    driver->SetAiInfo(i < names.size() ? names[i] : row.carname, row.carname, row.cl, row.maxspeed, row.acc);
    cars.emplace_back(driver);
  }

  level->playerSpawnPoint = aiSpawnPoint[7];
  // The car's id is used as an index into the prefab list, so it is range-checked first. A bad id
  // or an empty model gives null, and the race is set up without a player's car.
  PlayShare* model = car->id >= 0 && car->id < static_cast<int>(ctx->prefabs.size())
                         ? ctx->prefabs[static_cast<size_t>(car->id)].model.get()
                         : nullptr;
  Zelk_AICarController* p =
      model && level->playerSpawnPoint ? spawnCar(model->object(), *level->playerSpawnPoint) : nullptr;
  if (!p) {
    tx::Log::error("GameControll.GameStart: no template for the player's car " + std::to_string(car->id));
  } else {
    playerCarControll = p->carController;
    playerAICarControll = p;
    // lapTemp has to start equal to the car's lap. Otherwise the ranking pass at the end of this
    // method would take the difference for a finished lap and store a record for it.
    p->lap = p->lapTemp = lapTemp = level->startLap;
    p->SetAiInfo("You", car->carname, car->carRate, car->CurrentMaxSpeed(), car->CurrentAcc());
    p->waypointsContainer = points[0];
    p->currentRankWaypoint = level->currentRankWayPoint;
    if (auto* share = p->getComponent<PlayShare>()) share->SetCubeMap(play->cm);
    for (const auto& line : points)
      if (line) line->target = &p->object();
  }

  // cars holds only opponents here; the player's car is added after them. Being last in the list,
  // it loses a tie in BreakRankTies to an opponent with the same rank.
  for (auto& c : cars) holdOnGrid(*c);
  if (p) {
    cars.emplace_back(p);
    holdOnGrid(*p);
    if (p->rigid) p->rigid->setIsKinematic(false);
  }

  if (Zelk_Camera::Instance && Zelk_Camera::Instance->cam)
    fbp = Zelk_Camera::Instance->cam->getComponent<RadialBlurEffect2>();

  // activeCars is a separate list from cars: the elimination mode takes knocked-out cars out of
  // it, while cars keeps the whole field for the results.
  activeCars = cars;
  for (auto& c : activeCars)
    c->SetRankWayPoint(play->rankWay.get(), isForward, level->startLap, level->startRank, level->endRank,
                       level->startRank, level->currentRankWayPoint);
  // The shown rank starts at last place, 8 in a field of eight. If the first pass ranks the player
  // anywhere else, that counts as a change and shows the pop-up; if not, the label stays unwritten
  // until GameRacing.
  rankTemp = static_cast<int>(cars.size());
  CalcuCarsDisAndRank();
  if (EasyAISpawn* traffic = EasyAISpawn::Instacne.get(); traffic && p)
    traffic->Launch(*p, map->busNum, map->copNum);
}

// Loads the current car's values into the player's vehicle, so GameStart must have set
// playerCarControll first. The race flags are reset even when there is no vehicle or car.
void GameControll::InitPlayer() {
  decliningrate = 0;
  start = false;
  useFull = false;
  Zelk_CarControllerV3* v = playerCarControll.get();
  Car* car = CarManager::Instance ? CarManager::Instance->currentCar : nullptr;
  if (!v || !car) return;
  const GameConfig config = GameContext::gameContext ? GameContext::gameContext->gameConfig : GameConfig{};
  const float factor = config.doubleNosTime ? 1.0f : 2.0f;
  // With carPropertyToMax on, all four values come from the car's maximum instead of its current
  // level.
  const bool max = config.carPropertyToMax;
  const float brake = max ? car->MaxBrake() : car->CurrentBrake();
  const float fuel = max ? car->MaxFuel() : car->CurrentFuel();
  const float acc = max ? car->MaxAcc() : car->CurrentAcc();
  const float speed = max ? car->MaxSpeed() : car->CurrentMaxSpeed();
  // The initial values are stored beside the live ones, which start out as copies of them. The
  // engine speed limit is the exception: it is read from the vehicle itself, not from the car's
  // data.
  v->initialBrakeTorque = brake;
  v->initialFuel = fuel * factor;
  v->initialEngineTorque = engineTorqueFromTable(acc);
  v->initialMaxSpeed = speed;
  v->initialMaxEngingeRPM = v->maxEngineRPM;
  v->brakeTorque = v->initialBrakeTorque;
  v->engineTorque = v->initialEngineTorque;
  v->maxspeed = v->initialMaxSpeed;
  v->gasInput = 1.0f;

  fullTime = v->initialFuel;
  imgfullGLactive = true;
  if (GameView::Instance) GameView::Instance->ShowOrHideColorAAni(true);
}

void GameControll::LoadMaps() {
  // The race scene carries every one of these; one line each for any it lacks, then they are skipped.
  const std::pair<bool, const char*> required[] = {
      {static_cast<bool>(PauseView::Instance), "PauseView"},
      {static_cast<bool>(GameInfoView::Instance), "GameInfoView"},
      {static_cast<bool>(GameView::Instance), "GameView"},
      {static_cast<bool>(OverView::Instance), "OverView"},
      {static_cast<bool>(InputSystem::Instance), "InputSystem"},
      {static_cast<bool>(Zelk_Camera::Instance), "Zelk_Camera"}};
  for (const auto& [present, name] : required)
    if (!present) tx::Log::warning(std::string("GameControll.LoadMaps: the race scene has no ") + name);

  Map* map = currentMap();
  if (PauseView* pause = PauseView::Instance.get()) {
    pause->SetController();
    pause->SetCamera();
    pause->Init();
  }
  if (GameInfoView* info = GameInfoView::Instance.get()) {
    setLabel(info->txtNos,
             "X" + std::to_string(PlayerManager::Instance ? PlayerManager::Instance->Nos() : 0));
    // The car count comes from cars, so this has to run after GameStart has filled the list.
    info->Show(1, static_cast<int>(cars.size()), map ? map->lap : 0);
  }
  if (InputSystem::Instance) InputSystem::Instance->carController = playerCarControll;
  if (Zelk_Camera* camera = Zelk_Camera::Instance.get()) {
    // The camera is given its car before the calls below it. Its view is switched off here and
    // stays dark until GameRacing turns it on.
    camera->playerCar = playerCarControll ? &playerCarControll->object() : nullptr;
    camera->GetPlayerCar();
    if (camera->cam) camera->cam->setEnabled(false);
    camera->InitCameraType(SetManager::Instance ? SetManager::Instance->CameraType() : 0);
  }
  showGauge();
  if (GameView::Instance) GameView::Instance->InitInGameScene();
}

// Releases the grid: every car gets back its driver, its physics and its engine, and then the
// player's car is handed to the input or left to its driver.
void GameControll::GameRacing() {
  Zelk_Camera* camera = Zelk_Camera::Instance.get();
  if (camera && camera->cam) camera->cam->setEnabled(true);
  for (auto& c : cars) {
    if (!c) continue;
    c->setEnabled(true);
    c->carController->setEnabled(true);
    c->starttime = true;
    c->carController->Run(true);
  }
  const bool autopilot = GameContext::gameContext && GameContext::gameContext->gameConfig.autopilot;
  if (Zelk_AICarController* p = player()) {
    if (autopilot) {
      // The player's own driver races the car. The input keeps running for pause and camera; it gives the
      // car nothing under autopilot.
      playerCarControll->AIController = true;
    } else {
      // This must come after the loop above, which has just enabled every driver, the player's
      // included. Without it the driver would steer against the input. GameOver enables it again.
      p->setEnabled(false);
    }
    if (p->rigid) p->rigid->setIsKinematic(false);
  }
  if (GameInfoView* info = GameInfoView::Instance.get()) {
    info->PanelCore::Show();
    // Written directly because UpdateRankAndLapView writes the label only on a change, and a
    // player who starts in last place has had none.
    if (Zelk_AICarController* p = player()) setLabel(info->txtRank, std::to_string(p->rank));
  }
  if (GameView::Instance) GameView::Instance->ShowPanel();
  // Traffic is placed from the race camera and the player's current ranking waypoint, so it is
  // left out when either the player or the camera is missing.
  if (EasyAISpawn* traffic = EasyAISpawn::Instacne.get(); traffic && player())
    if (tx::SceneObject* eye = EasyAISpawn::RaceCamera()) traffic->SpawnEasyCar(*eye, player()->currentRankWaypoint);
  if (camera) camera->setEnabled(true);
}
