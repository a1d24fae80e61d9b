#pragma once
// The opening of a race on a real race scene, built headless after the menu scene as a run does it.
// Frames step at 0.02 s; `frames` counts them from the frame the race scene was shown (frame 0, in
// which the start panel sets the race up).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "content/Content.h"
#include "content/race/RaceScene.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "game/common/GameLayers.h"
#include "game/common/GameMgr.h"
#include "game/data/MapManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/CameraLookScene.h"
#include "game/race/CameraStartAni.h"
#include "game/race/GameControll.h"
#include "game/race/GamePlay.h"
#include "game/race/Level.h"
#include "game/race/UIStart.h"
#include "game/shell/PoolManager.h"
#include "tests/support/ContentBoot.h"

namespace starttest {

constexpr float kStep = 0.02f;

class RaceStart : public ::testing::Test {
 protected:
  void SetUp() override {
    boot_.emplace(seed());
    ASSERT_TRUE(tx::engine().loadScene("Garage"));
    tx::engine().frame(kStep);
    ASSERT_TRUE(MapManager::Instance);
  }
  void TearDown() override {
    boot_.reset();
    tx::clock().timeScale = 1.0f;
  }
  virtual uint64_t seed() const { return 20240617; }

  // Shows the race scene of `mapId`; `edit` may change the scene once it is built, before it runs.
  void show(int mapId, std::function<void(tx::Scene&)> edit = {}) {
    Map* map = MapManager::Instance->mapList.at(static_cast<size_t>(mapId)).get();
    MapManager::Instance->currentMap = map;
    const int sceneId = map->sceneId;
    tx::engine().registerScene("StartUnderTest", [sceneId, edit](tx::Scene& s) {
      buildRaceScene(s, sceneId, ContentOptions{});
      if (edit) edit(s);
    });
    ASSERT_TRUE(tx::engine().loadScene("StartUnderTest"));
    tx::engine().frame(kStep);
    frames = 0;
    ASSERT_TRUE(GamePlay::Instance);
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      tx::engine().frame(kStep);
      ++frames;
    }
  }
  // Steps until `done` holds (checked after each frame); false when `limit` frames pass first.
  bool stepUntil(const std::function<bool()>& done, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      step();
      if (done()) return true;
    }
    return false;
  }

  static GameControll* controller() {
    return GameMgr::Instance ? GameMgr::Instance->gameControll.get() : nullptr;
  }
  static bool racing() { return controller() && controller()->start; }
  static UIStart* panel() { return tx::engine().findObjectOfType<UIStart>(); }
  // Every path of the fly-over lasts `seconds`.
  static std::function<void(tx::Scene&)> pathsOf(float seconds) {
    return [seconds](tx::Scene& s) {
      auto* cls = s.find("CameraLookScene")->getComponent<CameraLookScene>();
      for (auto& path : cls->clsat) path.timer = seconds;
    };
  }

  std::optional<ContentBoot> boot_;
  int frames = 0;
};

}  // namespace starttest
