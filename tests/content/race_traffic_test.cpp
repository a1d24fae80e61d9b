// A map with traffic and police raced on autopilot, headless from a fixed seed: traffic comes out on
// the lanes within the map's number, police chase within theirs, the race ends, and a second run from
// the same seed is where the first was.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/race/RaceScene.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Sprite.h"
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
#include "tests/support/ContentBoot.h"

namespace {

constexpr float kStep = 0.02f;
constexpr float kMaxRaceSeconds = 400.0f;
constexpr int kTrafficMap = 13;  // Neon Blocks against the clock: three traffic cars, two police cars

constexpr float kCompared = 60.0f;  // seconds of the race a second run repeats

// Where a race stood after kCompared seconds.
struct Snapshot {
  int carsSentOut = 0;
  int playerPoints = 0;
  tx::Vec3 player;
  int police = 0;
  bool operator==(const Snapshot&) const = default;
};

// What one race came to.
struct Outcome {
  bool over = false;
  float seconds = 0.0f;
  float playerTime = 0.0f;
  int playerRank = 0;
  int carsSentOut = 0;    // traffic cars that went onto a lane, counting every trip
  int mostTraffic = 0;    // at once
  int mostPolice = 0;
  int countMismatches = 0;  // frames where the spawner's count and the cars out differ
  std::vector<std::string> errors;
  Snapshot early;
};

class RaceTraffic : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override { clear(); }

  void fresh() { boot_.emplace(20240615); }
  void clear() { boot_.reset(); }

  Outcome race(int mapId, float maxSeconds = kMaxRaceSeconds) {
    Outcome out;
    const int sink = tx::Log::addSink([&](const tx::LogEntry& e) {
      if (e.level == tx::LogLevel::Error) out.errors.push_back(e.text);
    });
    struct Unsink {
      int h;
      ~Unsink() { tx::Log::removeSink(h); }
    } unsink{sink};

    EXPECT_TRUE(tx::engine().loadScene("Garage"));
    tx::engine().frame(kStep);
    if (!MapManager::Instance) {
      ADD_FAILURE() << "no map manager";
      return out;
    }
    Map* map = MapManager::Instance->mapList.at(static_cast<size_t>(mapId)).get();
    MapManager::Instance->currentMap = map;
    GameContext::gameContext->gameConfig.autopilot = true;
    EXPECT_TRUE(tx::engine().loadScene(raceSceneName(map->sceneId)));
    tx::engine().frame(kStep);
    GameControll* gc = GameMgr::Instance ? GameMgr::Instance->gameControll.get() : nullptr;
    EasyAISpawn* spawn = EasyAISpawn::Instacne.get();
    if (!gc || !spawn) {
      ADD_FAILURE() << "map " << mapId << " raced without " << (gc ? "a traffic spawner" : "a race controller");
      return out;
    }
    tx::SceneObject* holder = tx::engine().activeScene()->find("Traffic");
    std::vector<AI_Traffic*> cars = holder ? holder->getComponentsInChildren<AI_Traffic>(true) : std::vector<AI_Traffic*>{};
    EXPECT_FALSE(cars.empty()) << "no traffic cars made";
    std::vector<bool> wasOut(cars.size(), false);

    const int comparedFrame = static_cast<int>(kCompared / kStep);
    for (int frame = 1; !gc->over && out.seconds < maxSeconds; ++frame, out.seconds += kStep) {
      tx::engine().frame(kStep);
      int now = 0;
      for (size_t i = 0; i < cars.size(); ++i) {
        const bool isOut = cars[i]->object().activeSelf();
        if (isOut && !wasOut[i]) ++out.carsSentOut;
        wasOut[i] = isOut;
        now += isOut;
      }
      if (now != spawn->currentActiveBusNum) ++out.countMismatches;
      out.mostTraffic = std::max(out.mostTraffic, now);
      out.mostPolice = std::max(out.mostPolice, spawn->currentActivePoliceNum);
      if (frame == comparedFrame && gc->playerAICarControll)
        out.early = {out.carsSentOut, gc->playerAICarControll->pointNum,
                     gc->playerAICarControll->transform().position(), spawn->currentActivePoliceNum};
    }
    out.over = gc->over;
    if (gc->playerAICarControll) {
      out.playerTime = gc->playerAICarControll->alltime;
      out.playerRank = gc->playerAICarControll->rank;
    }
    return out;
  }

  std::optional<ContentBoot> boot_;
};

TEST_F(RaceTraffic, AFullTrafficRaceOnAutopilotEndsTheSameEveryTime) {
  const Outcome first = race(kTrafficMap);
  const Map* map = MapManager::Instance->mapList.at(kTrafficMap).get();
  ASSERT_GT(map->busNum, 0);
  EXPECT_TRUE(first.over) << "the race ended within " << kMaxRaceSeconds << " s";
  EXPECT_GE(first.carsSentOut, map->busNum) << "traffic came out on the lanes";
  EXPECT_LE(first.mostTraffic, map->busNum);
  EXPECT_GE(first.mostTraffic, 1);
  EXPECT_LE(first.mostPolice, map->copNum);
  EXPECT_EQ(first.countMismatches, 0) << "the spawner counts the cars it has out";
  EXPECT_TRUE(first.errors.empty()) << first.errors.front();

  // From the same seed a second run is where the first was, to the bit.
  clear();
  fresh();
  const Outcome second = race(kTrafficMap, kCompared + kStep);
  EXPECT_GT(first.early.carsSentOut, 0);
  EXPECT_TRUE(first.early == second.early)
      << "after " << kCompared << " s: first " << first.early.carsSentOut << " cars out, player at point "
      << first.early.playerPoints << "; second " << second.early.carsSentOut << ", point "
      << second.early.playerPoints;
}

}  // namespace
