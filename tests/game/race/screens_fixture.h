#pragma once
// A race scene that holds only the race's screens: the race canvas with the pause and results panels,
// the tween service and real time, the platform objects and the message window, over the game's
// managers and the scripted Android side. The application root is a stand-in that builds nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/race/RaceLayouts.h"
#include "content/scenes/Scenes.h"
#include "content/ui/Widgets.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/ui/Ui.h"
#include "game/common/GameMgr.h"
#include "game/common/TimeWJ.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/GameContext.h"
#include "game/ui/UIAnimation.h"
#include "tests/game/shell/bridge_support.h"
#include "tests/support/GameFixture.h"

namespace racetest {

// The race scene's name: a scene number, so the reward dispatch treats it as a race.
inline constexpr const char* kRaceScene = "3";
// A real frame of 1/64 s: sums land exactly on the countdown's and the tweens' boundaries.
inline constexpr float kDt = 1.0f / 64.0f;

class ScreensTest : public ::testing::Test {
 protected:
  // The tables the managers read.
  virtual std::string tables() const { return TARVIX_TEST_DATA "/records"; }
  // Extra objects of the race scene, built before the panels (a test's HUD pieces).
  virtual void addToRace(tx::Scene& scene, tx::SceneObject& canvas) {
    (void)scene;
    (void)canvas;
  }

  void SetUp() override {
    game = std::make_unique<GameFixture>(tables());
    tx::registerSpriteLoaders(tx::ResourceStore::get());
    tx::EventSystem::get().install();
    bridgetest::freshStart();
    peer = &bridgetest::useScriptedPeer();
    GameInterface::SetInterface(std::make_shared<GameInterfaceImp>());
    TextLuangerManager::InitDicByLuange(LanguageType::English);
    tx::Random::seed(7);
    GameMgr::gt = AdGetType::FreeCoins;
    GameMgr::bp = BackPanel::Cars;
    // Stands in for the application root: its product map, without the managers it would build.
    root = tx::engine().templateScene().createObject("GameContext")->addComponent<GameContext>();
    GameContext::gameContext = root;

    tx::engine().registerScene(kRaceScene, [this](tx::Scene& s) {
      ++raceBuilds;
      s.createObject("TimeWJ")->addComponent<TimeWJ>();
      s.createObject("UIAnimation")->addComponent<UIAnimation>();
      tx::SceneObject* canvas = widgets::canvas(s, "RaceCanvas");
      addToRace(s, *canvas);
      buildPausePanel(*canvas);
      buildResultsPanel(*canvas);
      buildPlatformObjects(s);
      buildMessageLayer(s);
    });
    tx::engine().registerScene("Garage", [](tx::Scene& s) { buildPlatformObjects(s); });
    tx::engine().loadScene(kRaceScene);
    step();
  }

  void TearDown() override {
    GameContext::gameContext = nullptr;
    GameMgr::gt = AdGetType::FreeCoins;
    GameMgr::bp = BackPanel::Normal;
    bridgetest::freshStart();
    tx::EventSystem::get().clear();
    tx::Screen::get().setSize(1280, 720);
    game.reset();
  }

 public:
  // Frames of real time; the game clock follows the time scale.
  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) tx::engine().frame(kDt);
  }
  static void run(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }
  static tx::Scene& scene() { return *tx::engine().activeScene(); }

  // A press and release on the widget's centre, handled at the next frame.
  static void tap(const tx::Component& target) {
    auto* rt = target.object().getComponent<tx::RectTransform>();
    tx::Vec2 p = tx::screenCenter(*rt);
    tx::EventSystem::get().pointerDown(0, p);
    tx::EventSystem::get().pointerUp(0, p);
    step();
  }
  static bool shown(const tx::Component* c) { return c && c->object().activeInHierarchy(); }
  static bool shown(const tx::SceneObject* o) { return o && o->activeInHierarchy(); }

  // The Android side confirms a request; the confirmation arrives at the next frame.
  void reply(const std::string& message) {
    peer->reply(ReciveAndroidMsgUtil::ObjectName, ReciveAndroidMsgUtil::MethodName, message);
    step();
  }
  bool sent(const std::string& message) const {
    for (const auto& m : peer->messages())
      if (m == message) return true;
    return false;
  }

  std::unique_ptr<GameFixture> game;
  tx::ScriptedPeer* peer = nullptr;
  GameContext* root = nullptr;
  int raceBuilds = 0;
};

}  // namespace racetest
