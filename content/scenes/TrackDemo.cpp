#include "content/scenes/TrackDemo.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "content/race/RaceScene.h"
#include "content/tracks/TrackCatalog.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "game/common/GameMgr.h"
#include "game/data/CarManager.h"
#include "game/data/GameDataGet.h"
#include "game/data/Map.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/race/CameraLookScene.h"
#include "game/race/CameraStartAni.h"
#include "game/race/GameControll.h"
#include "game/race/GameInfoView.h"
#include "game/race/GamePlay.h"
#include "game/race/Level.h"
#include "game/race/UIStart.h"
#include "game/shell/GameContext.h"
#include "game/vehicles/AIWaypointsContainer.h"
#include "game/vehicles/RankWaypointsContainer.h"
#include "game/vehicles/Zelk_AIBrakeZone.h"
#include "game/vehicles/Zelk_AICarController.h"

namespace {

// Who races a demo of one track: the first map there (its first layout) gives the car and the first
// rivals, topped up to a full grid from the track's other maps and then from the next rows of the
// opponent table.
struct DemoField {
  int firstMap = -1;
  int playerCar = 0;
  std::vector<int> opponents;
};

DemoField chooseField(GameDataGet& data, int track) {
  DemoField field;
  auto take = [&](int id) {
    if (static_cast<int>(field.opponents.size()) < DemoRaceChoice::kCars - 1 &&
        std::find(field.opponents.begin(), field.opponents.end(), id) == field.opponents.end())
      field.opponents.push_back(id);
  };
  const int maps = data.MapCount();
  for (int pass = 0; pass < 2; ++pass)
    for (int m = 0; m < maps; ++m) {
      auto map = data.GetMapdata(m);
      if (!map || map->sceneid != track || (pass == 0 && map->levelindex != 0)) continue;
      if (field.firstMap < 0) {
        field.firstMap = m;
        field.playerCar = map->advice_car;
      }
      for (int id : map->aiids) take(id);
    }
  const int rows = data.aiInfoSet ? static_cast<int>(data.aiInfoSet->AiCarInfoConfigs.size()) : 0;
  int next =
      field.opponents.empty() ? 0 : *std::max_element(field.opponents.begin(), field.opponents.end()) + 1;
  for (int tries = 0;
       rows > 0 && tries < rows && static_cast<int>(field.opponents.size()) < DemoRaceChoice::kCars - 1; ++tries)
    take((next + tries) % rows);
  return field;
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

// ---- the demo's race ----

DemoRaceChoice::DemoRaceChoice(int track, int laps) : track_(track), laps_(laps) {}

DemoRaceChoice::~DemoRaceChoice() {
  if (!applied_) return;
  // The managers may have gone first (an engine reset); otherwise the previous choice comes back
  // unless something else was chosen meanwhile.
  if (MapManager* maps = MapManager::Instance; maps && maps->currentMap == map_.get())
    maps->currentMap = previousMap_;
  if (CarManager* garage = CarManager::Instance; garage && garage->currentCar == car_)
    garage->currentCar = previousCar_;
}

bool DemoRaceChoice::Apply() {
  MapManager* maps = MapManager::Instance;
  CarManager* garage = CarManager::Instance;
  if (!maps || !garage || !GameDataGet::Instance) return false;
  if (applied_) return maps->currentMap == map_.get() && garage->currentCar == car_;
  const std::string where = "track demo " + std::to_string(track_) + ": ";
  DemoField field = chooseField(*GameDataGet::Instance, track_);
  if (field.firstMap < 0) {
    tx::Log::error(where + "no map of the career races this track");
    return false;
  }
  if (field.playerCar < 0 || field.playerCar >= static_cast<int>(garage->cars.size()) ||
      !garage->cars[static_cast<size_t>(field.playerCar)]) {
    tx::Log::error(where + "no player car " + std::to_string(field.playerCar));
    return false;
  }
  // The first map's own record is read, never written: the race stores only at its end.
  map_ = std::make_unique<Map>(field.firstMap);
  map_->levelindex = 0;
  map_->lap = laps_;
  map_->gameMode = GameMode::Classics;
  map_->isexam = false;
  map_->aiCars.clear();
  for (int id : field.opponents)
    if (auto row = GameDataGet::Instance->GetAiCarData(id))
      map_->aiCars.emplace_back(row->carname, row->cl, row->maxspeed, row->acc);
  car_ = garage->cars[static_cast<size_t>(field.playerCar)].get();

  previousMap_ = maps->currentMap;
  previousCar_ = garage->currentCar;
  maps->currentMap = map_.get();
  garage->currentCar = car_;
  applied_ = true;
  return true;
}

// ---- the scene ----

std::string trackDemoSceneName(int track) { return "TrackDemo" + std::to_string(track); }

void registerTrackDemoScenes(const ContentOptions& options) {
  // One demo per track that loaded; registerContent hands over the tracks it found.
  auto tracks = options.tracks ? options.tracks : std::make_shared<const TrackCatalog>(loadTrackCatalog());
  for (const TrackCatalogEntry& entry : tracks->tracks) {
    const int track = entry.scene;
    tx::engine().registerScene(trackDemoSceneName(track),
                               [track, options](tx::Scene& scene) { buildTrackDemoScene(scene, track, options); });
  }
}

void buildTrackDemoScene(tx::Scene& scene, int track, const ContentOptions& options) {
  // Chosen before the race scene is built where the managers exist already, so that what the scene
  // draws for the current map (the minimap, the fly-over) is the demo's layout. On the first scene of
  // a run they come with its root, and the director applies the choice at its start.
  auto choice = std::make_shared<DemoRaceChoice>(track, TrackDemo::kLaps);
  choice->Apply();
  buildRaceScene(scene, track, options);

  // No opening: the start panel never wakes.
  if (tx::SceneObject* canvas = scene.find("RaceCanvas"))
    if (auto* panel = canvas->getComponentInChildren<UIStart>(true)) {
      panel->object().setActive(false);
      tx::engine().destroy(&panel->object());
    }

  tx::SceneObject* director = scene.createObject("TrackDemo");
  auto* demo = director->addComponent<TrackDemo>();
  demo->track = track;
  demo->choice = std::move(choice);
}

TrackDemo* TrackDemo::active() {
  tx::Scene* scene = tx::engine().activeScene();
  if (!scene) return nullptr;
  tx::SceneObject* o = scene->find("TrackDemo");
  return o ? o->getComponent<TrackDemo>() : nullptr;
}

GameControll* TrackDemo::controller() const {
  if (!started_ || !GameMgr::Instance) return nullptr;
  GameControll* race = GameMgr::Instance->gameControll.get();
  // A controller of an earlier scene holds only the cars it spawned there.
  return race && race->playerAICarControll && race->playerAICarControll->object().scene() == object().scene()
             ? race
             : nullptr;
}

void TrackDemo::onStart() {
  const std::string where = "track demo " + std::to_string(track) + ": ";
  GameContext* ctx = GameContext::gameContext.get();
  GamePlay* play = GamePlay::Instance.get();
  if (!ctx || !GameMgr::Instance || !play) {
    tx::Log::error(where + "no application root or no race root");
    return;
  }
  if (!choice || !choice->Apply()) {
    tx::Log::error(where + "no race to run");
    return;
  }
  // Every car on its own driver, the player's included, until the demo goes.
  previousAutopilot_ = ctx->gameConfig.autopilot;
  ctx->gameConfig.autopilot = true;
  started_ = true;

  // A demo is not a race of the player's: the count of races played stays as it was.
  PlayerManager* player = PlayerManager::Instance;
  const int races = player ? player->PlayNum() : 0;
  play->StartGame();
  if (player && player->PlayNum() != races) player->SetPlayNum(races);
  GameControll* race = controller();
  Level* layout = play->currentLevel.get();
  if (!race || !layout) {
    tx::Log::error(where + "the race did not set up");
    return;
  }
  // What the opening would use and then remove: the fly-over camera and the grid sweep.
  if (play->cls) tx::engine().destroy(&play->cls->object());
  if (play->csa) tx::engine().destroy(&play->csa->object());
  GameMgr::Instance->GameStart();
  // Laps without end: the lap box counts the laps driven, with no total after them.
  if (GameInfoView* info = GameInfoView::Instance.get(); info && info->txtLapNum)
    info->txtLapNum->object().setActive(false);
  if (layout->fireStartPos) layout->fireStartPos->setActive(false);

  level = {layout->isForward,  layout->startLap,  layout->startRank,
           layout->endRank,    layout->showEndPos, layout->currentRankWayPoint};
  ai = {layout->rankWay, layout->aiways};
  grid = layout->aiSpawnPoint;
  cars = race->cars;
  startRoutine(ShowFinishHolder(), "ShowFinishHolder");
}

tx::Routine TrackDemo::ShowFinishHolder() {
  // The layout makes its line's holder the finish one at its own start, after this one; the grid
  // sweep shows it at its end.
  co_await tx::nextFrame();
  GamePlay* play = GamePlay::Instance.get();
  if (Level* layout = play ? play->currentLevel.get() : nullptr; layout && layout->Go) layout->Go->setActive(true);
}

void TrackDemo::onDestroy() {
  if (started_ && GameContext::gameContext) GameContext::gameContext->gameConfig.autopilot = previousAutopilot_;
  choice.reset();
}

std::vector<Zelk_AICarController*> TrackDemo::liveCars() const {
  std::vector<Zelk_AICarController*> out;
  for (auto& c : cars)
    if (c) out.push_back(c.get());
  return out;
}

nlohmann::json TrackDemo::LapsReport() const {
  nlohmann::json list = nlohmann::json::array();
  for (size_t i = 0; i < cars.size(); ++i) {
    const Zelk_AICarController* c = cars[i].get();
    if (!c) continue;
    // Opponents stand in grid order; the player's car is always in the last slot.
    const int slot = c->isPlayer ? kCars - 1 : static_cast<int>(i);
    list.push_back({{"slot", slot},
                    {"racername", c->racername},
                    {"carname", c->carname},
                    {"lap", c->lap},
                    {"rank", c->rank},
                    {"pointNum", c->pointNum},
                    {"alltime", c->alltime}});
  }
  return {{"track", track}, {"cars", list}};
}
