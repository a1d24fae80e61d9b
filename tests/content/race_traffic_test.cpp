// The traffic of a race scene: a map with traffic raced on autopilot with its full traffic and two
// police cars.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/race/RaceScene.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/PrefStore.h"
#include "game/common/GameLayers.h"
#include "game/common/GameMgr.h"
#include "game/data/MapManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameControll.h"
#include "game/shell/GameContext.h"
#include "game/shell/PoolManager.h"
#include "game/vehicles/AI_Traffic.h"
#include "game/vehicles/EasyAISpawn.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_CarControllerV3.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kTrafficMap = 23;  // track 6, two traffic cars and two police cars

class RaceTraffic : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::Layers::reset();
    game_layers::registerAll();
    PoolManager::Reset();
    tx::ResourceStore& store = tx::ResourceStore::get();
    store.reset();
    store.setRoot(TARVIX_ASSETS_DIR);
    tx::registerAudioLoaders(store);
    tx::AudioSystem::get().useSilent();
    tx::PrefStore::openInMemory();
    tx::Random::seed(20240615);
    tx::engine().addSubsystem(&physics_);
    sink_ = tx::Log::addSink([this](const tx::LogEntry& e) {
      if (e.level == tx::LogLevel::Error) errors_.push_back(e.text);
    });
    registerContent(ContentOptions{});
    ASSERT_TRUE(tx::engine().loadScene("Garage"));
    tx::engine().frame(kStep);
    ASSERT_TRUE(MapManager::Instance);
  }
  void TearDown() override {
    tx::Log::removeSink(sink_);
    tx::Engine::reset();
    PoolManager::Reset();
    tx::PrefStore::close();
    TextLuangerManager::Clear();
    tx::Layers::reset();
  }

  GameControll* race(int mapId) {
    Map* map = MapManager::Instance->mapList.at(static_cast<size_t>(mapId)).get();
    MapManager::Instance->currentMap = map;
    GameContext::gameContext->gameConfig.autopilot = true;
    EXPECT_TRUE(tx::engine().loadScene(raceSceneName(map->sceneId)));
    tx::engine().frame(kStep);
    return GameMgr::Instance->gameControll.get();
  }

  tx::PhysicsSystem physics_;
  int sink_ = 0;
  std::vector<std::string> errors_;
};

TEST_F(RaceTraffic, Probe) {
  GameControll* gc = race(kTrafficMap);
  ASSERT_NE(gc, nullptr);
  EasyAISpawn* spawn = EasyAISpawn::Instacne.get();
  ASSERT_NE(spawn, nullptr);
  std::map<const AI_Traffic*, int> activations;
  std::map<const AI_Traffic*, bool> wasActive;
  int policeSeen = 0;
  float maxSpeed = 0;
  for (float t = 0; t < 90.0f; t += kStep) {
    tx::engine().frame(kStep);
    for (tx::SceneObject* o : {tx::engine().activeScene()->find("Traffic")})
      if (o)
        for (AI_Traffic* c : o->getComponentsInChildren<AI_Traffic>(true)) {
          bool a = c->object().activeSelf();
          if (a && !wasActive[c]) ++activations[c];
          wasActive[c] = a;
        }
    policeSeen = std::max(policeSeen, spawn->currentActivePoliceNum);
    if (gc->playerCarControll) maxSpeed = std::max(maxSpeed, gc->playerCarControll->CurrentSpeed);
    if (static_cast<int>(t * 50) % 500 == 0)
      printf("t=%.1f bus=%d police=%d pool=%zu start=%d speed=%.0f trig=%.0f\n", t, spawn->currentActiveBusNum,
             spawn->currentActivePoliceNum, spawn->easyAis_noActive.size(), gc->start,
             gc->playerCarControll->CurrentSpeed, gc->playerAICarControll->triggerPoliceSpeed);
  }
  for (auto& [c, n] : activations) printf("%s activated %d\n", c->object().name.c_str(), n);
  printf("police max %d, polices %zu, player max speed %.0f\n", policeSeen, spawn->polices.size(), maxSpeed);
  for (auto& e : errors_) printf("error: %s\n", e.c_str());
}

}  // namespace
