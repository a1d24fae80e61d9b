#pragma once
// A menu scene that holds only the garage: the showroom stage, the garage panel with its lottery strip,
// the platform objects, the message window and a sound service, over the game's managers (the small
// test tables, six cars) and the scripted Android side. The cars' models are small stand-ins: a body and
// windows on every car, a spoiler on the even ones and a "Light" on all but car 2. The application root
// is a stand-in that builds nothing; the other screens are not in the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "content/menu/MenuLayouts.h"
#include "content/scenes/Scenes.h"
#include "content/ui/Widgets.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "game/common/GameMgr.h"
#include "game/data/CarManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/CarsView.h"
#include "game/screens/SidePanels.h"
#include "game/shell/GameContext.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/UIAnimation.h"
#include "game/vehicles/PlayShare.h"
#include "game/vehicles/ShowroomCameras.h"
#include "tests/game/shell/bridge_support.h"
#include "tests/support/GameFixture.h"
#include "tests/support/RunTarvix.h"
#include "tests/support/TestTables.h"

namespace garagetest {

// A frame of 1/64 s: sums land exactly on the tweens' and the cameras' boundaries.
inline constexpr float kDt = 1.0f / 64.0f;

class GarageTest : public ::testing::Test {
 protected:
  // Changes to the test car table (its rows, as the JSON file holds them) before the managers read it.
  virtual void patchCars(nlohmann::json& rows) { (void)rows; }

  void SetUp() override {
    dir = makeTempDir("garage");
    namespace fs = std::filesystem;
    copyTestTables(dir);
    const fs::path cars = fs::path(dir) / "CarInfoConfigSheetSerializableSet.json";
    nlohmann::json table = nlohmann::json::parse(std::ifstream(cars));
    patchCars(table["CarInfoConfigs"]);
    std::ofstream(cars) << table.dump(1);

    game = std::make_unique<GameFixture>(dir);
    tx::ResourceStore& store = tx::ResourceStore::get();
    tx::registerSpriteLoaders(store);
    tx::registerAudioLoaders(store);
    tx::AudioSystem::get().useSilent();
    tx::EventSystem::get().install();
    tx::Input::get().reset();
    bridgetest::freshStart();
    peer = &bridgetest::useScriptedPeer();
    GameInterface::SetInterface(std::make_shared<GameInterfaceImp>());
    TextLuangerManager::InitDicByLuange(LanguageType::English);
    tx::Random::seed(11);
    GameMgr::gt = AdGetType::FreeCoins;
    GameMgr::bp = BackPanel::Cars;

    root = tx::engine().templateScene().createObject("GameContext")->addComponent<GameContext>();
    GameContext::gameContext = root;
    for (int id = 0; id < 6; ++id) root->prefabs.push_back(makeCar(id));

    tx::engine().registerScene("Garage", [](tx::Scene& s) {
      s.createObject("Sound")->addComponent<SoundManager>();
      s.createObject("UIAnimation")->addComponent<UIAnimation>();
      buildShowroomStage(s);
      tx::SceneObject& menu = *widgets::canvas(s, "MenuCanvas", 10);
      buildGaragePanel(menu, s);
      buildPlatformObjects(s);
      buildMessageLayer(s);
    });
    tx::engine().loadScene("Garage");
    step();
    tx::engine().find("Sound")->getComponent<SoundManager>()->Init();
    view().ShowPanel();
    run(1.5f);  // the garage's slides, pop-ins and fades are over
    drag().time = 0;
  }

  void TearDown() override {
    GameContext::gameContext = nullptr;
    GameMgr::gt = AdGetType::FreeCoins;
    GameMgr::bp = BackPanel::Normal;
    bridgetest::freshStart();
    tx::EventSystem::get().clear();
    tx::Input::get().reset();
    game.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // A car model stand-in: the materials the garage paints and a "Light" that blinks.
  CarPrefab makeCar(int id) {
    tx::SceneObject* model = tx::engine().templateScene().createObject("Fixture" + std::to_string(id));
    auto* share = model->addComponent<PlayShare>();
    const tx::Color factory(0.1f * static_cast<float>(id), 0.2f, 0.3f, 1);
    share->bodyMaterial = std::make_shared<tx::Material>("body " + std::to_string(id));
    share->bodyMaterial->setColor("_DiffuseColor", factory);
    if (id % 2 == 0) {
      share->spoilerMaterial = std::make_shared<tx::Material>("spoiler " + std::to_string(id));
      share->spoilerMaterial->setColor("_DiffuseColor", factory);
    }
    share->chechuangMaterial = std::make_shared<tx::Material>("windows " + std::to_string(id));
    if (id != 2) model->createChild("Light")->setActive(false);
    return CarPrefab{share, CarTemplateLook{model->name, factory}};
  }

 public:
  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) tx::engine().frame(kDt);
  }
  static void run(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }

  static CarsView& view() { return *CarsView::Instance; }
  static PlayerManager& pm() { return *PlayerManager::Instance; }
  static CarManager& roster() { return *CarManager::Instance; }
  static Car& car(int id) { return *roster().cars[static_cast<size_t>(id)]; }
  static Car& current() { return *roster().currentCar; }
  static DragCamera& drag() { return *view().dragCamera; }
  static CameraRotate& orbit() { return *view().ccr; }
  static CameraMove& attract() { return *drag().cm; }

  // Makes `id` the current car and shows it, as browsing to it would.
  static void showCar(int id) {
    roster().currentCar = &car(id);
    view().ShowCar(id, &car(id));
    step();
  }
  static void setCoins(int n) { pm().player.SetCoins(n); }
  static void setDiamonds(int n) { pm().player.SetTickets(n); }

  // A press and release on the widget's centre, handled at the next frame.
  static void tap(const tx::Component& target) {
    auto* rt = target.object().getComponent<tx::RectTransform>();
    tx::Vec2 p = tx::screenCenter(*rt);
    tx::EventSystem::get().pointerDown(0, p);
    tx::EventSystem::get().pointerUp(0, p);
    step();
  }
  static void press(const char* key) {
    tx::Input::get().pressKey(key);
    step();
    tx::Input::get().releaseKey(key);
    step();
  }
  static bool shown(const tx::SceneObject* o) { return o && o->activeInHierarchy(); }
  static bool shown(const tx::Component* c) { return c && c->object().activeInHierarchy(); }

  // The notice and the dialog of the message window, as the player reads them.
  static std::string notice() {
    MessageWindow& w = *MessageWindow::Instance;
    return shown(w.tusi.get()) ? w.txtMessageTuSi->text() : std::string();
  }
  static std::string dialog() {
    MessageWindow& w = *MessageWindow::Instance;
    return shown(w.tanchang.get()) ? w.txtMessageTanKuang->text() : std::string();
  }
  // The last effect the sound service played ("" for none).
  static std::string lastSound() {
    tx::AudioSource* s = SoundManager::Instance->buttonSource();
    return s && s->clip ? s->clip->name : std::string();
  }
  bool sent(const std::string& message) const {
    for (const auto& m : peer->messages())
      if (m == message) return true;
    return false;
  }
  static tx::Color bodyColour() { return view().CurrPlayShare()->bodyMaterial->getColor("_DiffuseColor"); }

  std::string dir;
  std::unique_ptr<GameFixture> game;
  tx::ScriptedPeer* peer = nullptr;
  GameContext* root = nullptr;
};

inline bool sameColour(const tx::Color& a, const tx::Color& b) {
  auto near = [](float x, float y) { return std::abs(x - y) < 1e-4f; };
  return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a);
}

}  // namespace garagetest
