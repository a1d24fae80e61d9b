#include "content/scenes/TrackDemo.h"

#include "content/scenes/DemoCamera.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "content/scenes/Scenes.h"
#include "content/tracks/TrackAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/data/GameDataGet.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/GameContext.h"
#include "game/vehicles/AIWaypointsContainer.h"
#include "game/vehicles/PlayShare.h"
#include "game/vehicles/RankWaypointsContainer.h"
#include "game/vehicles/VehicleTuning.h"
#include "game/vehicles/Zelk_AIBrakeZone.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_CarControllerV3.h"

namespace {

constexpr int kTracks = 6;

// Who races a demo of one track: the car and the rivals of the career's first map there, topped up
// to a full grid from the track's other maps and then from the next rows of the opponent table.
struct DemoField {
  int playerCar = 0;
  std::vector<int> opponents;
};

DemoField chooseField(GameDataGet& data, int track) {
  DemoField field;
  bool found = false;
  auto take = [&](int id) {
    if (static_cast<int>(field.opponents.size()) < TrackDemo::kCars - 1 &&
        std::find(field.opponents.begin(), field.opponents.end(), id) == field.opponents.end())
      field.opponents.push_back(id);
  };
  const int maps = data.MapCount();
  for (int pass = 0; pass < 2; ++pass)
    for (int m = 0; m < maps; ++m) {
      auto map = data.GetMapdata(m);
      if (!map || map->sceneid != track || (pass == 0 && map->levelindex != 0)) continue;
      if (!found) {
        field.playerCar = map->advice_car;
        found = true;
      }
      for (int id : map->aiids) take(id);
    }
  const int rows = data.aiInfoSet ? static_cast<int>(data.aiInfoSet->AiCarInfoConfigs.size()) : 0;
  int next =
      field.opponents.empty() ? 0 : *std::max_element(field.opponents.begin(), field.opponents.end()) + 1;
  for (int tries = 0;
       rows > 0 && tries < rows && static_cast<int>(field.opponents.size()) < TrackDemo::kCars - 1; ++tries)
    take((next + tries) % rows);
  return field;
}

// The rivals' names as the race picks them: the localised list, thinned at random to the field.
std::vector<std::string> racerNames(size_t count) {
  std::vector<std::string> names = TextLuangerManager::aiRacerName;
  while (names.size() > count)
    names.erase(names.begin() + tx::Random::range(0, static_cast<int>(names.size())));
  while (names.size() < count) names.push_back("Racer " + std::to_string(names.size() + 1));
  return names;
}

}  // namespace

TrackAIObjects attachTrackAI(const TrackLayoutObjects& layout) {
  TrackAIObjects out;
  if (layout.rankWaypointsRoot) {
    auto* rank = layout.rankWaypointsRoot->getComponent<RankWaypointsContainer>();
    if (!rank) rank = layout.rankWaypointsRoot->addComponent<RankWaypointsContainer>();
    rank->waypoints.assign(layout.rankWaypoints.begin(), layout.rankWaypoints.end());
    out.rankWay = rank;
  }
  for (size_t k = 0; k < layout.aiWayRoots.size(); ++k) {
    tx::SceneObject* root = layout.aiWayRoots[k].get();
    if (!root) continue;
    auto* line = root->getComponent<AIWaypointsContainer>();
    if (!line) line = root->addComponent<AIWaypointsContainer>();
    if (k < layout.aiWays.size()) line->waypoints.assign(layout.aiWays[k].begin(), layout.aiWays[k].end());
    out.aiways.emplace_back(line);
  }
  for (const auto& zone : layout.brakeZones) {
    if (!zone) continue;
    auto* brake = zone->getComponent<Zelk_AIBrakeZone>();
    if (!brake) brake = zone->addComponent<Zelk_AIBrakeZone>();
    if (auto* info = zone->getComponent<BrakeZoneInfo>()) brake->targetSpeed = info->targetSpeed;
  }
  return out;
}

std::string trackDemoSceneName(int track) { return "TrackDemo" + std::to_string(track); }

void registerTrackDemoScenes(const ContentOptions& options) {
  for (int track = 1; track <= kTracks; ++track)
    tx::engine().registerScene(trackDemoSceneName(track),
                               [track, options](tx::Scene& scene) { buildTrackDemoScene(scene, track, options); });
}

void buildTrackDemoScene(tx::Scene& scene, int track, const ContentOptions& options) {
  buildRootObject(scene, options);

  std::string error;
  auto asset = loadTrackAsset(trackAssetName(track), error);
  if (!asset) {
    tx::Log::error("track demo " + std::to_string(track) + ": " + error);
    return;
  }
  auto data = buildTrackLayoutData(*asset, 0, error);
  if (!data) {
    tx::Log::error("track demo " + std::to_string(track) + ": " + error);
    return;
  }
  TrackLayoutObjects layout = buildTrackLayout(scene, *data);

  tx::SceneObject* director = scene.createObject("TrackDemo");
  auto* demo = director->addComponent<TrackDemo>();
  demo->track = track;
  demo->level = data->level;
  demo->ai = attachTrackAI(layout);
  for (const auto& slot : layout.startPoints) demo->grid.push_back(slot);
}

TrackDemo* TrackDemo::active() {
  tx::Scene* scene = tx::engine().activeScene();
  if (!scene) return nullptr;
  tx::SceneObject* o = scene->find("TrackDemo");
  return o ? o->getComponent<TrackDemo>() : nullptr;
}

void TrackDemo::onStart() { SpawnField(); }

void TrackDemo::SpawnField() {
  if (spawned_) return;
  spawned_ = true;
  const std::string where = "track demo " + std::to_string(track) + ": ";
  GameContext* ctx = GameContext::gameContext.get();
  if (!ctx) {
    tx::Log::error(where + "no application root");
    return;
  }
  if (!ai.rankWay || ai.rankWay->waypoints.empty() || ai.aiways.empty()) {
    tx::Log::error(where + "the layout has no ranking line or no driving line");
    return;
  }
  if (grid.size() < static_cast<size_t>(kCars)) {
    tx::Log::error(where + "the layout has fewer than 8 grid slots");
    return;
  }
  std::unique_ptr<GameDataGet> ownTables;
  GameDataGet* tables = GameDataGet::Instance;
  if (!tables) {
    ownTables = std::make_unique<GameDataGet>();
    tables = ownTables.get();
  }
  DemoField field = chooseField(*tables, track);
  std::vector<std::string> names = racerNames(field.opponents.size());

  auto place = [&](const tx::SceneObject& tmpl, int slot) -> Zelk_AICarController* {
    tx::SceneObject* at = grid[slot].get();
    if (!at) return nullptr;
    tx::SceneObject* car =
        tx::engine().instantiate(tmpl, at->transform().position(), at->transform().rotation());
    auto* driver = car->getComponent<Zelk_AICarController>();
    if (!driver || !driver->carController) {
      tx::Log::error(where + "car template '" + tmpl.name + "' has no driver or no vehicle controller");
      tx::engine().destroy(car);
      return nullptr;
    }
    return driver;
  };

  for (size_t i = 0; i < field.opponents.size(); ++i) {
    auto row = tables->GetAiCarData(field.opponents[i]);
    if (!row) continue;
    tx::SceneObject* tmpl = ctx->GetAICarByName(row->carname);
    if (!tmpl) {
      tx::Log::error(where + "no opponent template " + row->carname);
      continue;
    }
    Zelk_AICarController* driver = place(*tmpl, static_cast<int>(i));
    if (!driver) continue;
    driver->waypointsContainer = ai.aiways[tx::Random::range(0, static_cast<int>(ai.aiways.size()))];
    driver->isRaycast = tx::Random::range(0, 10) > 2;
    driver->SetAiInfo(names[i], row->carname, row->cl, row->maxspeed, row->acc);
    cars.emplace_back(driver);
    slots.push_back(static_cast<int>(i));
  }

  // The player's car, at the back of the grid, driven by its own driver component.
  const int carId = field.playerCar;
  PlayShare* look =
      carId >= 0 && carId < static_cast<int>(ctx->prefabs.size()) ? ctx->prefabs[carId].model.get() : nullptr;
  if (!look) {
    tx::Log::error(where + "no template for player car " + std::to_string(carId));
  } else if (Zelk_AICarController* driver = place(look->object(), kCars - 1)) {
    auto speed = tables->GetCarInfoSpeed(carId, 0);
    auto acc = tables->GetCarInfoAcc(carId, 0);
    auto brake = tables->GetCarInfoBrake(carId, 0);
    auto rate = tables->GetCarInfoRate(carId);
    Zelk_CarControllerV3& car = *driver->carController;
    if (speed && acc) {
      // The values the race writes before the car's handling preset reads them.
      car.initialMaxSpeed = speed->theValue;
      car.initialEngineTorque = engineTorqueFromTable(acc->theValue);
      if (brake) car.initialBrakeTorque = car.brakeTorque = brake->theValue;
      driver->SetAiInfo("You", look->object().name, rate.value_or(CarLevel::C), speed->theValue,
                        acc->theValue);
    }
    driver->waypointsContainer = ai.aiways.front();
    cars.emplace_back(driver);
    slots.push_back(kCars - 1);
    addDemoCamera(*object().scene(), &driver->object());
  }

  for (auto& d : cars)
    d->SetRankWayPoint(ai.rankWay.get(), level.isForward, level.startLap, level.startRank, level.endRank,
                       level.startRank, level.currentRankWayPoint);
  RankingPass();
  // Released at once: no countdown and no grid hold.
  for (auto& d : cars) {
    d->setEnabled(true);
    d->starttime = true;
    d->carController->setEnabled(true);
    d->carController->Run(true);
  }
}

std::vector<Zelk_AICarController*> TrackDemo::liveCars() const {
  std::vector<Zelk_AICarController*> out;
  for (auto& c : cars)
    if (c) out.push_back(c.get());
  return out;
}

void TrackDemo::RankingPass() {
  std::vector<Zelk_AICarController*> live = liveCars();
  if (!level.isForward) return;
  for (Zelk_AICarController* c : live) c->CalculateForwardDis();
  for (Zelk_AICarController* c : live) c->CalculateRankForward(live);
}

void TrackDemo::onLateFrame() {
  // As a race does: ranks and laps every second frame.
  if (tx::clock().frameCount % 2 == 0) RankingPass();
}

nlohmann::json TrackDemo::LapsReport() const {
  nlohmann::json list = nlohmann::json::array();
  for (size_t i = 0; i < cars.size(); ++i) {
    const Zelk_AICarController* c = cars[i].get();
    if (!c) continue;
    list.push_back({{"slot", slots[i]},
                    {"racername", c->racername},
                    {"carname", c->carname},
                    {"lap", c->lap},
                    {"rank", c->rank},
                    {"pointNum", c->pointNum},
                    {"alltime", c->alltime}});
  }
  return {{"track", track}, {"cars", list}};
}
