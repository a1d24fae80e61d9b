#include "content/race/RaceScene.h"

#include <memory>

#include "content/Content.h"
#include "content/race/RaceLayouts.h"
#include "content/race/TrafficLayout.h"
#include "content/scenes/Scenes.h"
#include "content/scenes/TrackDemo.h"
#include "content/tracks/TrackAsset.h"
#include "content/tracks/TrackCatalog.h"
#include "content/ui/Widgets.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/common/TimeWJ.h"
#include "game/data/MapManager.h"
#include "game/race/GamePlay.h"
#include "game/race/InputSystem.h"
#include "game/race/Level.h"
#include "game/ui/UIAnimation.h"

namespace {

// Every layout of the track, each under its own inactive root with its Level; the race activates
// the one its map names and destroys the others.
void buildLayouts(tx::Scene& scene, int sceneId, GamePlay& play, RaceSceneInfo& info) {
  std::string error;
  auto asset = loadTrackAsset(trackAssetName(sceneId), error);  // logs its own failure
  if (!asset) return;
  for (int index = 0; index < static_cast<int>(asset->layouts.size()); ++index) {
    auto data = buildTrackLayoutData(*asset, index, error);
    if (!data) {
      tx::Log::error("race scene " + std::to_string(sceneId) + ": " + error);
      play.levels.emplace_back(nullptr);  // keeps the levelindex of the layouts after it
      info.layouts.emplace_back();
      continue;
    }
    auto shared = std::make_shared<const TrackLayoutData>(std::move(*data));
    TrackLayoutObjects objects = buildTrackLayout(scene, *shared);
    tx::SceneObject* root = objects.root.get();
    root->setActive(false);
    auto* level = root->addComponent<Level>();
    const LevelSettings& s = shared->level;
    level->isForward = s.isForward;
    level->startLap = s.startLap;
    level->startRank = s.startRank;
    level->endRank = s.endRank;
    level->showEndPos = s.showEndPos;
    level->currentRankWayPoint = s.currentRankWayPoint;
    level->fireStartPos = objects.fireStartPos;
    TrackAIObjects ai = attachTrackAI(objects);
    level->rankWay = ai.rankWay;
    level->aiways = ai.aiways;
    play.levels.emplace_back(level);
    info.layouts.push_back({std::move(shared), std::move(objects)});
  }
}

}  // namespace

const RaceLayoutInfo* RaceSceneInfo::racedLayout() const {
  if (layouts.empty()) return nullptr;
  size_t index = 0;
  const Map* map = MapManager::Instance ? MapManager::Instance->currentMap : nullptr;
  const bool tutorial = play && play->guideScene;
  if (!tutorial && map && map->sceneId == sceneId && map->levelindex >= 0 &&
      map->levelindex < static_cast<int>(layouts.size()))
    index = static_cast<size_t>(map->levelindex);
  return layouts[index].data ? &layouts[index] : nullptr;
}

std::string raceSceneName(int sceneId) { return std::to_string(sceneId); }

void registerRaceScenes(const ContentOptions& options) {
  auto tracks = options.tracks ? options.tracks : std::make_shared<const TrackCatalog>(loadTrackCatalog());
  for (const TrackCatalogEntry& entry : tracks->tracks) {
    const int sceneId = entry.scene;
    tx::engine().registerScene(raceSceneName(sceneId), [sceneId, options](tx::Scene& scene) {
      buildRaceScene(scene, sceneId, options);
    });
  }
}

void buildRaceScene(tx::Scene& scene, int sceneId, const ContentOptions& options) {
  buildRootObject(scene, options);

  // The race root before the layouts: their Level reads it when the race switches one on.
  auto* play = scene.createObject("GamePlay")->addComponent<GamePlay>();
  RaceSceneInfo info;
  info.sceneId = sceneId;
  info.play = play;
  buildLayouts(scene, sceneId, *play, info);
  buildTrafficLayout(scene, info);  // tutorial markers, lanes and the traffic spawner

  // Before the HUD, which wires its control groups to it.
  scene.createObject("InputSystem")->addComponent<InputSystem>();
  scene.createObject("TimeWJ")->addComponent<TimeWJ>();
  scene.createObject("UIAnimation")->addComponent<UIAnimation>();

  buildRaceCameraRig(scene);
  buildStartCameras(scene, info);
  buildBannerTemplates(*play);

  // Drawn in this order: the HUD and info overlay under the opening, the pause and results over all.
  tx::SceneObject* canvas = widgets::canvas(scene, "RaceCanvas");
  buildGameViewPanel(*canvas);
  buildGameInfoPanel(*canvas, info);
  buildStartPanel(*canvas, info);
  buildPausePanel(*canvas);
  buildResultsPanel(*canvas);

  buildPlatformObjects(scene);
  buildMessageLayer(scene);
}
