#pragma once
// A race controller on its own: the application root (managers over the real tables, car templates),
// a flat road, the info overlay's labels and a race root with one layout, in scene "RaceUnit". The
// tests build controllers by hand and drive their operations with a chosen step delta.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/cars/CarCatalog.h"
#include "content/cars/OpponentCatalog.h"
#include "content/effects/Effects.h"
#include "content/scenes/Scenes.h"
#include "content/ui/Widgets.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Ui.h"
#include "game/common/GameLayers.h"
#include "game/common/GameMgr.h"
#include "game/common/Tag.h"
#include "game/data/CarManager.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/race/GameControll.h"
#include "game/race/GameInfoView.h"
#include "game/race/GameModes.h"
#include "game/race/GamePlay.h"
#include "game/race/Level.h"
#include "game/shell/GameContext.h"
#include "game/shell/PoolManager.h"
#include "game/ui/UIAnimation.h"
#include "game/vehicles/PlayShare.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "game/vehicles/Zelk_CarControllerV3.h"
#include "tests/support/FreshEngine.h"

namespace racetest {

class RaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    freshGameEngine();
    tx::ResourceStore::get().setRoot(TARVIX_ASSETS_DIR);
    tx::AudioSystem::get().useSilent();
    tx::PrefStore::openInMemory();
    tx::Random::seed(20240612);
    tx::engine().addSubsystem(&physics_);
    registerEffectTemplates();
    registerCarTemplates();
    registerOpponentTemplates();
    tx::engine().registerScene("Boot", [](tx::Scene&) {});  // index 0: the race scene is not scene 0
    tx::engine().registerScene("RaceUnit", [this](tx::Scene& s) { build(s); });
    tx::engine().loadScene("RaceUnit");
    tx::engine().frame(0.02f);
    ASSERT_TRUE(GameContext::gameContext) << "no application root";
    ASSERT_TRUE(GameInfoView::Instance) << "no info overlay";
    maps = MapManager::Instance;
  }
  void TearDown() override {
    tx::Engine::reset();
    PoolManager::Reset();
    tx::PrefStore::close();
    TextLuangerManager::Clear();
    tx::Layers::reset();
    tx::clock().timeScale = 1.0f;
  }

  void build(tx::Scene& s) {
    buildRootObject(s, ContentOptions{});
    s.createObject("UIAnimation")->addComponent<UIAnimation>();
    tx::SceneObject* road = s.createObject("Road");
    road->tag = Tag::Road;
    road->layer = game_layers::road();
    const float h = 500.0f;
    road->addComponent<tx::MeshCollider>()->setMesh({{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}},
                                                    {0, 2, 1, 0, 3, 2});

    // The labels the controller writes.
    tx::SceneObject* canvas = widgets::canvas(s, "RaceCanvas");
    tx::SceneObject* panel = canvas->createChild("GameInfoView");
    auto* info = panel->addComponent<GameInfoView>();
    tx::SceneObject* ui = panel->createChild("UI");
    info->UIGameObject = ui;
    auto label = [&](tx::SceneObject& parent, const char* name) {
      return widgets::text(parent, name, "", 20, {100, 30}, {});
    };
    info->txtMinute = label(*ui, "txtMinute");
    info->txtSecond = label(*ui, "txtSecond");
    info->txtMilliSecond = label(*ui, "txtMilliSecond");
    info->txtCurrentSpeed = label(*ui, "txtCurrentSpeed");
    info->txtRank = label(*ui, "txtRank");
    info->txtLap = label(*ui, "txtLap");
    info->txtNos = label(*ui, "txtNos");
    info->txtCarsNum = label(*ui, "txtCarsNum");
    info->txtOut = label(*ui, "txtOut");
    info->txtPlayerOutTime = label(*ui, "txtPlayerOutTime");
    info->txtNexteltminationTime = label(*ui->createChild("KnockOutBox"), "txtNexteltminationTime");
    info->imgFuel = widgets::image(*ui, "imgFuel", {100, 20}, {});
    info->imgNostime = widgets::image(*ui, "imgNostime", {100, 20}, {});

    // A race root with one layout, its line and banner holders, and banner templates.
    auto* play = s.createObject("GamePlay")->addComponent<GamePlay>();
    tx::SceneObject* layout = s.createObject("Level0");
    tx::SceneObject* startHolder = layout->createChild("START")->createChild("Font_GO");
    (void)startHolder;
    layout->createChild("FINSIH")->createChild("Font_FINISH");
    tx::SceneObject* grid = layout->createChild("StartPoint");
    for (int i = 0; i < 8; ++i)
      grid->createChild(std::to_string(i))->transform().setPosition({0, 0.02f, -8.0f * i});
    tx::SceneObject* fire = layout->createChild("FireStartPos");
    fire->setActive(false);
    layout->setActive(false);
    auto* level = layout->addComponent<Level>();
    level->fireStartPos = fire;
    level->showEndPos = 5;
    play->levels.emplace_back(level);
    tx::Scene& store = tx::engine().templateScene();
    tx::SceneObject* banners = store.createObject("TestBanners");
    play->prefabsGo = banners->createChild("GO");
    play->prefabsFINISH = banners->createChild("FINISH");
    play->prefabsLAP2 = banners->createChild("LAP2");
    play->prefabsLAP3 = banners->createChild("LAP3");
  }

  // The current map: one of the career's, with the values a test sets on it.
  Map* map(int id) {
    Map* m = maps->mapList.at(static_cast<size_t>(id)).get();
    maps->currentMap = m;
    return m;
  }

  // A car from a template at `pos`, facing +z.
  Zelk_AICarController* spawn(const tx::SceneObject& tmpl, tx::Vec3 pos) {
    tx::SceneObject* car = tx::engine().instantiate(tmpl, pos, {});
    auto* d = car->getComponent<Zelk_AICarController>();
    EXPECT_NE(d, nullptr);
    return d;
  }

  // The field of a race by hand: `opponents` cars in front of the player's, who is last in `cars`;
  // the player's car values come from InitPlayer.
  void field(GameControll& gc, int opponents) {
    GameContext& ctx = *GameContext::gameContext;
    for (int i = 0; i < opponents; ++i) {
      Zelk_AICarController* d = spawn(*ctx.AICars.at(0), {6.0f * static_cast<float>(i), 0.02f, 20.0f});
      d->racername = "Rival" + std::to_string(i);
      d->carname = "AI_" + std::to_string(i);
      gc.cars.emplace_back(d);
    }
    const Car* car = CarManager::Instance->currentCar;
    Zelk_AICarController* p =
        spawn(ctx.prefabs.at(static_cast<size_t>(car->id)).model->object(), {0, 0.02f, 0});
    gc.playerAICarControll = p;
    gc.playerCarControll = p->carController;
    gc.cars.emplace_back(p);
    gc.activeCars = gc.cars;
    gc.InitPlayer();
  }

  // The step delta the controller's clock and nitro read.
  static void delta(float d) { tx::clock().deltaTime = d; }

  static std::string text(const tx::Ref<tx::Text>& t) { return t ? t->text() : "<none>"; }
  static GameInfoView& info() { return *GameInfoView::Instance; }

  tx::PhysicsSystem physics_;
  MapManager* maps = nullptr;
};

}  // namespace racetest
