#pragma once
// The whole menu scene on its real layouts (title, garage, level map, shop, sign-in, settings, side panels,
// the loading screen, the platform objects and the message window) over the game's managers and the
// scripted Android side, for the shop, sign-in and settings tests. The application root is a stand-in with
// small car models; the tables are the game's own unless a test asks for the small test tables. The
// calendar clock is set to `startDate()` before the scene starts, so the sign-in reads that day.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/menu/MenuLayouts.h"
#include "content/scenes/Scenes.h"
#include "content/ui/LoadingView.h"
#include "content/ui/Widgets.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/WallClock.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Ui.h"
#include "game/common/GameMgr.h"
#include "game/data/CarManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/SetManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/CarsView.h"
#include "game/screens/MapView.h"
#include "game/screens/MenuView.h"
#include "game/screens/SetView.h"
#include "game/screens/ShopView.h"
#include "game/screens/Sign.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameSettings.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MessageWindow.h"
#include "game/ui/UIAnimation.h"
#include "game/vehicles/PlayShare.h"
#include "tests/game/shell/bridge_support.h"
#include "tests/support/GameFixture.h"
#include "tests/support/RunTarvix.h"
#include "tests/support/TestTables.h"

namespace shoptest {

// A frame of 1/64 s: sums land exactly on the tweens' boundaries.
inline constexpr float kDt = 1.0f / 64.0f;

class MenuScreensTest : public ::testing::Test {
 protected:
  // The game's tables (ten cars, every good), or the small test tables (six cars, five goods).
  virtual bool smallTables() const { return false; }
  virtual tx::DateTime startDate() const { return {2027, 1, 5, 12, 0, 0}; }

  void SetUp() override {
    namespace fs = std::filesystem;
    dir = makeTempDir("menu-screens");
    std::string tables = TARVIX_ASSETS_DIR;
    int cars = 10;
    if (smallTables()) {
      tables = dir + "/tables";
      fs::create_directory(tables);
      copyTestTables(tables);
      cars = 6;
    }
    game = std::make_unique<GameFixture>(tables, cars);
    tx::ResourceStore& store = tx::ResourceStore::get();
    tx::registerSpriteLoaders(store);
    tx::registerAudioLoaders(store);
    tx::AudioSystem::get().useSilent();
    tx::EventSystem::get().install();
    tx::Input::get().reset();
    tx::Screen::get().setSize(854, 480);
    bridgetest::freshStart();
    peer = &bridgetest::useScriptedPeer();
    GameInterface::SetInterface(std::make_shared<GameInterfaceImp>());
    GameSettings::Reset();
    game->settings().SetLanguage(static_cast<int>(LanguageType::English));
    GameMgr::gt = AdGetType::FreeCoins;
    GameMgr::bp = BackPanel::Normal;

    root = tx::engine().templateScene().createObject("GameContext")->addComponent<GameContext>();
    GameContext::gameContext = root;
    for (int id = 0; id < cars; ++id) root->prefabs.push_back(makeCar(id));
    tx::WallClock::set(startDate());

    tx::engine().registerScene("Garage", [](tx::Scene& s) {
      s.createObject("Sound")->addComponent<SoundManager>();
      s.createObject("UIAnimation")->addComponent<UIAnimation>();
      buildShowroomStage(s);
      // Before the screens, as the game's scene builder does: the title initialises the window.
      buildMessageLayer(s);
      tx::SceneObject& menu = *widgets::canvas(s, "MenuCanvas", 10);
      tx::SceneObject* title = buildTitlePanel(menu);
      buildGaragePanel(menu, s);
      buildMapPanel(menu, s);
      buildShopPanel(menu);
      tx::SceneObject* sign = buildSignPanel(menu);
      buildSettingsPanel(menu);
      buildSidePanels(menu);
      buildLoadingScreen(*widgets::canvas(s, "LoadCanvas", 80))->setActive(false);
      buildPlatformObjects(s);
      MenuView* view = title->getComponent<MenuView>();
      view->sign = sign->getComponent<Sign>();
      view->messageWindow = s.find("MessageCanvas")->getComponentInChildren<MessageWindow>(true);
    });
    startScene();
  }

  void TearDown() override {
    tx::WallClock::useDevice();
    GameContext::gameContext = nullptr;
    GameMgr::gt = AdGetType::FreeCoins;
    GameMgr::bp = BackPanel::Normal;
    GameSettings::Reset();
    bridgetest::freshStart();
    tx::EventSystem::get().clear();
    tx::Input::get().reset();
    tx::Screen::get().setSize(1280, 720);
    game.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // The scene as a new start of the game builds it: the managers again on the same preference file.
  void restart() {
    game->restart();
    startScene();
  }

  void startScene() {
    tx::engine().loadScene("Garage");
    step();
    tx::engine().find("Sound")->getComponent<SoundManager>()->Init();
    step(2);  // the shop's cards are built one frame after it starts
  }

  CarPrefab makeCar(int id) {
    tx::SceneObject* model = tx::engine().templateScene().createObject("Fixture" + std::to_string(id));
    auto* share = model->addComponent<PlayShare>();
    share->bodyMaterial = std::make_shared<tx::Material>("body " + std::to_string(id));
    share->bodyMaterial->setColor("_DiffuseColor", tx::Color::white());
    return CarPrefab{share, CarTemplateLook{model->name, tx::Color::white()}};
  }

 public:
  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) tx::engine().frame(kDt);
  }
  static void run(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }

  static ShopView& shop() { return *ShopView::Instance; }
  static Sign& sign() { return *MenuView::Instance->sign; }
  static SetView& settings() { return *SetView::Instance; }
  static CarsView& garage() { return *CarsView::Instance; }
  static MapView& map() { return *MapView::Instance; }
  static PlayerManager& pm() { return *PlayerManager::Instance; }
  static tx::PrefStore& prefs() { return tx::PrefStore::get(); }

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
  static std::string text(const tx::Text* t) { return t ? t->plainText() : std::string("<none>"); }
  // The notice of the message window as the player reads it ("" when none shows).
  static std::string notice() {
    MessageWindow& w = *MessageWindow::Instance;
    return shown(w.tusi.get()) ? w.txtMessageTuSi->text() : std::string();
  }
  // The last effect the sound service played, by its clip name ("click"; "" for none).
  static std::string lastSound() {
    tx::AudioSource* s = SoundManager::Instance->buttonSource();
    if (!s || !s->clip) return {};
    const std::string& name = s->clip->name;
    return name.starts_with("Sound/") ? name.substr(6) : name;
  }
  bool sent(const std::string& message) const {
    for (const auto& m : peer->messages())
      if (m == message) return true;
    return false;
  }
  // The Android side confirms a request; the confirmation arrives at the next frame.
  void reply(const std::string& message) {
    peer->reply(ReciveAndroidMsgUtil::ObjectName, ReciveAndroidMsgUtil::MethodName, message);
    step();
  }

  std::string dir;
  std::unique_ptr<GameFixture> game;
  tx::ScriptedPeer* peer = nullptr;
  GameContext* root = nullptr;
};

}  // namespace shoptest
