// The track demo on the race's code path: race scene N set up by the race controller with a race the
// save game does not hold, every car on its own driver, no opening, and everything put back after.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/race/RaceScene.h"
#include "content/scenes/TrackDemo.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Sprite.h"
#include "game/common/GameLayers.h"
#include "game/common/GameMgr.h"
#include "game/data/CarManager.h"
#include "game/data/GameDataGet.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameControll.h"
#include "game/race/GamePlay.h"
#include "game/race/Level.h"
#include "game/race/MiniMap.h"
#include "game/race/UIStart.h"
#include "game/shell/GameContext.h"
#include "game/shell/PoolManager.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_Camera.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "tests/support/ContentBoot.h"

namespace {

constexpr float kStep = 0.02f;

class TrackDemoScene : public ::testing::Test {
 protected:
  void SetUp() override { boot_.emplace(20240615); }
  void TearDown() override { boot_.reset(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) tx::engine().frame(kStep);
  }
  void menu() {
    ASSERT_TRUE(tx::engine().loadScene("Garage"));
    frames(1);
    ASSERT_TRUE(MapManager::Instance && CarManager::Instance && GameDataGet::Instance);
  }
  // The first map of the career on the track, as the demo picks it.
  static int firstMapOf(int track) {
    for (int m = 0; m < GameDataGet::Instance->MapCount(); ++m)
      if (auto map = GameDataGet::Instance->GetMapdata(m); map && map->sceneid == track && map->levelindex == 0)
        return m;
    return -1;
  }

  std::optional<ContentBoot> boot_;
};

TEST_F(TrackDemoScene, TheRaceControllerRacesTheDemoWithEveryCarOnItsDriverAndNoOpening) {
  menu();
  // What race scene 1 draws on its minimap for a map of its first layout.
  MapManager::Instance->currentMap = MapManager::Instance->mapList.at(0).get();
  ASSERT_EQ(MapManager::Instance->currentMap->levelindex, 0);
  ASSERT_TRUE(tx::engine().loadScene(raceSceneName(1)));
  frames(1);
  ASSERT_TRUE(MiniMap::Instance);
  const std::vector<uint8_t> firstLayout = MiniMap::Instance->maps.at(1)->pixels;
  menu();

  // The player's own choice is a map of another layout of this very track.
  Map* own = MapManager::Instance->mapList.at(1).get();
  ASSERT_EQ(own->sceneId, 1);
  ASSERT_EQ(own->levelindex, 1);
  MapManager::Instance->currentMap = own;
  Car* ownCar = CarManager::Instance->cars.at(3).get();
  CarManager::Instance->currentCar = ownCar;
  PlayerManager::Instance->SetPlayNum(4);  // a player who has raced
  const nlohmann::json stored = tx::PrefStore::get().all();

  tx::LogCapture log;
  ASSERT_TRUE(tx::engine().loadScene(trackDemoSceneName(1)));
  frames(1);
  TrackDemo* demo = TrackDemo::active();
  ASSERT_NE(demo, nullptr);
  GameControll* gc = demo->controller();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(GameMgr::Instance->gameControll.get(), gc);
  EXPECT_TRUE(gc->start) << "the green light comes at once";
  ASSERT_EQ(gc->cars.size(), 8u);
  EXPECT_EQ(demo->liveCars().size(), 8u);

  // The made-up race: the track's first map on layout 0, a full grid, laps without end, its car.
  const Map* map = MapManager::Instance->currentMap;
  ASSERT_NE(map, nullptr);
  EXPECT_NE(map, own);
  EXPECT_EQ(map->id, firstMapOf(1));
  EXPECT_EQ(map->levelindex, 0);
  EXPECT_EQ(map->aiCars.size(), 7u);
  EXPECT_EQ(map->lap, TrackDemo::kLaps);
  EXPECT_EQ(map->gameMode, GameMode::Classics);
  const int advised = GameDataGet::Instance->GetMapdata(map->id)->advice_car;
  EXPECT_EQ(CarManager::Instance->currentCar, CarManager::Instance->cars.at(static_cast<size_t>(advised)).get());
  EXPECT_EQ(GamePlay::Instance->currentLevel, GamePlay::Instance->levels.at(0));
  // Drawn for the layout raced, under the demo's own scene name.
  ASSERT_TRUE(MiniMap::Instance);
  EXPECT_EQ(MiniMap::Instance->mapIndex, 1);
  EXPECT_FLOAT_EQ(MiniMap::Instance->f, MiniMap::Instance->fs.at(1));
  EXPECT_TRUE(MiniMap::Instance->maps.at(1)->pixels == firstLayout) << "the minimap of the layout raced";

  // Every car on its own driver: the player's car too, which no input reaches.
  EXPECT_TRUE(GameContext::gameContext->gameConfig.autopilot);
  EXPECT_TRUE(gc->playerCarControll->AIController);
  for (auto& c : gc->cars) {
    EXPECT_TRUE(c->enabled()) << c->racername;
    EXPECT_TRUE(c->carController->enabled()) << c->racername;
  }
  // No opening: no start panel, fly-over camera or grid sweep; the race camera follows the player's car.
  EXPECT_EQ(tx::engine().activeScene()->find("RaceCanvas")->getComponentInChildren<UIStart>(true), nullptr);
  ASSERT_TRUE(Zelk_Camera::Instance);
  EXPECT_EQ(Zelk_Camera::Instance->playerCar.get(), &gc->playerCarControll->object());
  EXPECT_TRUE(Zelk_Camera::Instance->cam->enabled());

  frames(300);
  EXPECT_TRUE(GamePlay::Instance->currentLevel->Go->activeSelf()) << "the finish holder shows";
  EXPECT_GT(gc->second, 4) << "the race clock runs";
  for (auto& c : gc->cars) EXPECT_GT(c->pointNum, 0) << c->racername << " left the grid";
  for (const auto& e : log.entries()) EXPECT_EQ(e.level, tx::LogLevel::Info) << e.text;

  // Gone with its scene: the player's choice and the run's autopilot come back, nothing was stored.
  menu();
  EXPECT_EQ(MapManager::Instance->currentMap, own);
  EXPECT_EQ(CarManager::Instance->currentCar, ownCar);
  EXPECT_FALSE(GameContext::gameContext->gameConfig.autopilot);
  EXPECT_EQ(tx::PrefStore::get().all(), stored);
}

TEST_F(TrackDemoScene, AsTheFirstSceneOfARunItChoosesItsRaceOnceTheRootIsUp) {
  tx::LogCapture log;
  ASSERT_TRUE(tx::engine().loadScene(trackDemoSceneName(4)));
  frames(2);
  TrackDemo* demo = TrackDemo::active();
  ASSERT_NE(demo, nullptr);
  ASSERT_NE(demo->controller(), nullptr);
  EXPECT_EQ(MapManager::Instance->currentMap->id, firstMapOf(4));
  EXPECT_EQ(demo->cars.size(), 8u);
  nlohmann::json report = demo->LapsReport();
  EXPECT_EQ(report["track"], 4);
  ASSERT_EQ(report["cars"].size(), 8u);
  EXPECT_EQ(report["cars"][7]["slot"], 7);
  EXPECT_EQ(report["cars"][7]["racername"], "You");
  for (const auto& e : log.entries()) EXPECT_EQ(e.level, tx::LogLevel::Info) << e.text;
}

}  // namespace
