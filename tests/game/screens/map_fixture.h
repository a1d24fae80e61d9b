#pragma once
// The level map as the menu scene lays it out, on the real career tables, with the race-loading screen,
// the message window and the bridge (scripted peer), on the 854 × 480 reference screen. Progress can be
// set before the scene is built; the map is opened and left to settle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/menu/MenuLayouts.h"
#include "content/scenes/Scenes.h"
#include "content/ui/LoadingView.h"
#include "content/ui/Widgets.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/ui/Ui.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/MapView.h"
#include "game/ui/UIAnimation.h"
#include "tests/game/shell/bridge_support.h"
#include "tests/support/GameFixture.h"

namespace maptest {

// Exact in binary, so timer sums land on their boundaries.
inline constexpr float kDt = 1.0f / 64.0f;

class MapTest : public ::testing::Test {
 protected:
  // Progress before the menu scene is built (the map fills its pages one frame after it starts).
  virtual void prepare(MapManager& maps) { (void)maps; }
  // Objects of the menu scene built before the map (their components take each frame's turn first).
  virtual void addBeforeMap(tx::Scene& scene) { (void)scene; }

  void SetUp() override {
    game = std::make_unique<GameFixture>(TARVIX_ASSETS_DIR);
    tx::registerSpriteLoaders(tx::ResourceStore::get());
    tx::EventSystem::get().install();
    tx::engine().addSubsystem(&physics);
    tx::Screen::get().setSize(854, 480);
    bridgetest::freshStart();
    peer = &bridgetest::useScriptedPeer();
    GameInterface::SetInterface(std::make_shared<GameInterfaceImp>());
    TextLuangerManager::InitDicByLuange(LanguageType::English);
    prepare(game->maps());
    tx::engine().registerScene("Garage", [this](tx::Scene& s) {
      s.createObject("UIAnimation")->addComponent<UIAnimation>();
      addBeforeMap(s);
      buildMapPanel(*widgets::canvas(s, "MenuCanvas", 10), s);
      buildLoadingScreen(*widgets::canvas(s, "LoadCanvas", 80))->setActive(false);
      buildPlatformObjects(s);
      buildMessageLayer(s);
    });
    for (int id = 1; id <= 6; ++id)
      tx::engine().registerScene(std::to_string(id), [](tx::Scene& s) { s.createObject("Track"); });
    tx::engine().loadScene("Garage");
    step(2);
    ASSERT_TRUE(view() && view()->Started());
    view()->ShowPanel();
    settle();
  }
  void TearDown() override {
    bridgetest::freshStart();
    tx::EventSystem::get().clear();
    tx::Screen::get().setSize(1280, 720);
    game.reset();
  }

 public:
  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) tx::engine().frame(kDt);
  }
  static void run(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }
  // Long enough for any move to end and the physics to see where the pages came to rest.
  static void settle() { run(0.6f); }

  static MapView* view() { return MapView::Instance.get(); }
  static tx::SceneObject* find(const std::string& name) { return tx::engine().findByName(name); }
  static MapSelelct* card(int episode, int i) {
    tx::SceneObject* o = find("Episode" + std::to_string(episode) + "Map" + std::to_string(i));
    return o ? o->getComponent<MapSelelct>() : nullptr;
  }
  static tx::Vec2 centreOf(const tx::Component& c) {
    return tx::screenCenter(*c.object().getComponent<tx::RectTransform>());
  }
  // The episode of the page nearest the carousel's centre.
  static int episodeInView() {
    MapView* v = view();
    int best = -1;
    float bestD = 1e30f;
    for (size_t i = 0; i < v->eps.size(); ++i) {
      float d = std::fabs(v->eps[i]->transform().position().x - v->dontMove->transform().position().x);
      if (d < bestD) {
        bestD = d;
        best = v->ess[i]->index;
      }
    }
    return best;
  }
  static Map* current() { return MapManager::Instance->currentMap; }
  static Map* mapOf(int episode, int i) { return MapManager::Instance->Episodes[episode]->maps[i]; }

  // A finger down at `at`, the given steps one frame apart, `hold` seconds still, then up where it is.
  static void press(tx::Vec2 at, const std::vector<tx::Vec2>& steps = {}, float hold = 0) {
    auto& ui = tx::EventSystem::get();
    ui.pointerDown(0, at);
    step();
    run(hold);
    tx::Vec2 p = at;
    for (tx::Vec2 s : steps) {
      p = p + s;
      ui.pointerMove(0, p);
      step();
    }
    ui.pointerUp(0, p);
    step();
  }
  static void tapAt(tx::Vec2 at) { press(at); }
  static void tap(const tx::Component& c) { tapAt(centreOf(c)); }
  static bool shown(const tx::SceneObject* o) { return o && o->activeInHierarchy(); }

  std::unique_ptr<GameFixture> game;
  tx::PhysicsSystem physics;
  tx::ScriptedPeer* peer = nullptr;
};

}  // namespace maptest
