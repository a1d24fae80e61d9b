// A race scene built headless: the set-up of the field, then a whole race with the player's car on
// its own driver, to the results and what they store.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <set>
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
#include "game/common/GameLayers.h"
#include "game/common/GameMgr.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameControll.h"
#include "game/race/GamePlay.h"
#include "game/race/Level.h"
#include "game/shell/GameContext.h"
#include "game/shell/PoolManager.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "tests/support/ContentBoot.h"

namespace {

// Builds race scenes through the engine and checks the field on the grid, the stored race counter
// and the outcome of a full race. SetUp boots the content and opens the menu scene; race() then
// makes a map current and loads its scene, and greenLight() steps frames until the cars are
// released. Maps, player data and racer names are shared state outside the scene, so a test
// changes them, and notes their old values, before it calls race().
constexpr float kStep = 0.02f;

class RaceScene : public ::testing::Test {
 protected:
  void SetUp() override {
    boot_.emplace(20240615);
    // The menu scene first, as a run does: its root lives on into the race.
    ASSERT_TRUE(tx::engine().loadScene("Garage"));
    tx::engine().frame(kStep);
    ASSERT_TRUE(MapManager::Instance);
  }
  void TearDown() override { boot_.reset(); }

  // Loads the race scene of `mapId` as the level map does, up to the set-up of the field.
  GameControll* race(int mapId) {
    // The argument is a position in mapList, and at() throws if it is out of range. The scene's
    // number is taken from the map found there.
    Map* map = MapManager::Instance->mapList.at(static_cast<size_t>(mapId)).get();
    MapManager::Instance->currentMap = map;
    // EXPECT is used because ASSERT cannot return from a function that gives back a pointer; the
    // tests assert on the result instead.
    EXPECT_TRUE(tx::engine().loadScene(raceSceneName(map->sceneId)));
    tx::engine().frame(kStep);  // the start panel sets the race up before its first frame
    return GameMgr::Instance->gameControll.get();
  }
  // Steps frames until the start sequence's green light (its fly-over path and 6.5 s).
  void greenLight(GameControll& gc) {
    // The limit of 12 s is about 600 frames, so a start that never comes fails the test instead of
    // hanging it.
    for (float t = 0; !gc.start && t < 12.0f; t += kStep) tx::engine().frame(kStep);
    EXPECT_TRUE(gc.start) << "no green light within 12 s";
  }

  std::optional<ContentBoot> boot_;
};

TEST_F(RaceScene, EveryTrackHasARaceSceneNamedByItsNumberAfterTheMenu) {
  const int garage = tx::engine().sceneIndex("Garage");
  for (int scene = 1; scene <= 6; ++scene) {
    const int index = tx::engine().sceneIndex(raceSceneName(scene));
    // Both bounds are strict, so a scene that was not registered under its name cannot pass by
    // sharing an index with either neighbour.
    EXPECT_GT(index, garage) << scene;
    EXPECT_LT(index, tx::engine().sceneIndex("UiProbe")) << "before the developer scenes";
  }
}

TEST_F(RaceScene, TheSetUpPutsTheFieldOnTheGridWithThePlayerInSlotSeven) {
  Map* map = MapManager::Instance->mapList.at(0).get();
  // Five rivals and nine names: four names go, the other five keep their order.
  Map* more = MapManager::Instance->mapList.at(3).get();
  ASSERT_GE(more->aiCars.size(), 5u);
  // Replaces the first map's rivals with five from another map. With the player that makes the six
  // cars expected below.
  map->aiCars.assign(more->aiCars.begin(), more->aiCars.begin() + 5);
  const std::vector<std::string> names{"Ghost", "Blaze", "Viper", "Comet", "Storm",
                                       "Raven", "Flash", "Titan", "Nova"};
  TextLuangerManager::aiRacerName = names;
  // Read before the race is set up, because the set-up itself adds one to the count.
  const int races = PlayerManager::Instance->PlayNum();

  GameControll* gc = race(0);
  ASSERT_NE(gc, nullptr);
  ASSERT_EQ(gc->cars.size(), 6u);
  EXPECT_EQ(gc->cars.back(), gc->playerAICarControll);
  EXPECT_EQ(gc->playerAICarControll->racername, "You");
  EXPECT_EQ(PlayerManager::Instance->PlayNum(), races + 1);

  std::vector<std::string> rivals;
  // The player is last in the list, and i + 1 < size leaves that entry out without underflow on an
  // empty list.
  for (size_t i = 0; i + 1 < gc->cars.size(); ++i) rivals.push_back(gc->cars[i]->racername);
  // Each search starts just past the last match. After Blaze at index 1 it starts at 2, and after
  // Comet at index 3 it starts at 4, so a later Viper, at index 2, is not found. A repeated name
  // fails in the same way.
  size_t at = 0;
  for (const std::string& n : rivals) {
    auto it = std::find(names.begin() + static_cast<long>(at), names.end(), n);
    ASSERT_NE(it, names.end()) << n << " is not a name of the list, or out of its order";
    at = static_cast<size_t>(it - names.begin()) + 1;
  }

  Level* level = GamePlay::Instance->currentLevel.get();
  ASSERT_NE(level, nullptr);
  // Slots count from zero, so this is the eighth spawn point, even though only six cars race.
  EXPECT_EQ(level->playerSpawnPoint, level->aiSpawnPoint[7]);
  const tx::Vec3 slot = level->aiSpawnPoint[7]->transform().position();
  // A tolerance of one unit leaves room for the car to settle during the frame already stepped.
  EXPECT_LT(tx::Vec3::distance(gc->playerCarControll->transform().position(), slot), 1.0f);
  for (auto& c : gc->cars)
    EXPECT_FALSE(c->carController->enabled()) << "held on the grid until the green light";
  EXPECT_EQ(gc->rankTemp, static_cast<int>(gc->cars.size()));
  EXPECT_EQ(GamePlay::Instance->rankWay, level->rankWay) << "the raced layout's own ranking line";
  EXPECT_EQ(GameMgr::bp, BackPanel::Cars);
}

TEST_F(RaceScene, TheStoredRaceCounterStopsAtItsLargestValue) {
  // Setting up a race adds one to this counter, which would overflow a signed int from here.
  PlayerManager::Instance->SetPlayNum(std::numeric_limits<int>::max());
  ASSERT_NE(race(0), nullptr);
  EXPECT_EQ(PlayerManager::Instance->PlayNum(), std::numeric_limits<int>::max())
      << "not wrapped to a negative count";
}

TEST_F(RaceScene, AWholeRaceOnAutopilotEndsWithDistinctRanksAndStoresItsResult) {
  // Set before race() so that the player's car is driven from the start; without it nobody would
  // steer.
  GameContext::gameContext->gameConfig.autopilot = true;
  Map* map = MapManager::Instance->mapList.at(0).get();
  Map* next = MapManager::Instance->mapList.at(1).get();
  // Locked on purpose, so that finding it open afterwards can only come from this race.
  next->SetLocked(true);
  tx::LogCapture log;
  const int coins = PlayerManager::Instance->Coins();
  GameControll* gc = race(0);
  ASSERT_NE(gc, nullptr);
  greenLight(*gc);
  ASSERT_TRUE(gc->start);

  float t = 0;
  // At most about 20000 frames; reaching the limit leaves over false and the next line fails.
  for (; !gc->over && t < 400.0f; t += kStep) tx::engine().frame(kStep);
  ASSERT_TRUE(gc->over) << "no finish after " << t << " s; the player is on lap "
                        << gc->playerAICarControll->lap;
  // 100 frames are 2 s, which covers the delay.
  for (int i = 0; i < 100; ++i) tx::engine().frame(kStep);  // the results come 1.2 s later

  Zelk_AICarController& p = *gc->playerAICarControll;
  EXPECT_EQ(p.lap, map->lap);
  ASSERT_EQ(gc->lapdates.size(), static_cast<size_t>(map->lap));
  float laps = 0;
  for (size_t i = 0; i < gc->lapdates.size(); ++i) {
    // Laps are numbered from 1 and stored in the order they were driven.
    EXPECT_EQ(gc->lapdates[i].lap, static_cast<int>(i) + 1);
    EXPECT_GT(gc->lapdates[i].time, 10.0f);
    laps += gc->lapdates[i].time;
  }
  // The tolerance absorbs the rounding of many small float steps, while a lost or doubled lap
  // would miss by over 10 s.
  EXPECT_NEAR(laps, gc->alltime, 0.1f) << "the lap clocks add up to the race clock";

  ASSERT_TRUE(gc->results);
  const OverArgs& oa = *gc->results;
  ASSERT_EQ(oa.carsArgs.size(), gc->cars.size());
  int players = 0;
  for (size_t i = 0; i < oa.carsArgs.size(); ++i) {
    // Row i must hold rank i + 1, which proves both the sorting and that no rank is shared or
    // skipped.
    EXPECT_EQ(oa.carsArgs[i].rank, static_cast<int>(i) + 1) << "rows 1..N, each once";
    if (oa.carsArgs[i].isPlayer) {
      ++players;
      EXPECT_EQ(oa.rank, static_cast<int>(i) + 1);
      EXPECT_EQ(oa.carsArgs[i].alllap, map->lap);
      EXPECT_FLOAT_EQ(oa.carsArgs[i].timer, gc->alltime);
    }
  }
  EXPECT_EQ(players, 1);
  // Rank 1 earns 3 stars, rank 2 earns 2, rank 3 earns 1, and from rank 4 on the result is held at
  // 0.
  EXPECT_EQ(oa.star, std::max(0, 4 - oa.rank));
  EXPECT_EQ(oa.currentmapid, map->id);
  EXPECT_FLOAT_EQ(map->BestTime(), gc->alltime);
  EXPECT_EQ(map->StarNum(), oa.star);
  // One star is enough to open the next map; with none it stays locked.
  EXPECT_EQ(next->Locked(), oa.star == 0);
  if (oa.star > 0) {
    // Awards are indexed by stars less one, so 3 stars read award[2]. With no star the index would
    // be negative, hence the condition around it.
    EXPECT_EQ(oa.passAward, map->award[static_cast<size_t>(oa.star - 1)]);
    EXPECT_EQ(oa.fristPassAward, map->first_price);
  }
  // Without a star nothing is paid, not even for a record.
  const int award = oa.star > 0 ? oa.fristPassAward + oa.passAward + oa.record : 0;
  EXPECT_EQ(PlayerManager::Instance->Coins(), coins + award) << "the results screen pays the awards";
  EXPECT_FALSE(GamePlay::Instance->enabled()) << "ranks and clocks are frozen";
  EXPECT_TRUE(p.enabled()) << "the player's own driver drives on";
  // Warnings are let through; only errors logged since before the scene load fail the test.
  for (const auto& e : log.entries()) EXPECT_NE(e.level, tx::LogLevel::Error) << e.text;
  RecordProperty("race_seconds", std::to_string(gc->alltime));
  RecordProperty("player_rank", oa.rank);
}

}  // namespace
