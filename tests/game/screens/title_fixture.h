#pragma once
// A menu scene that holds only the title and the side panels on their real layouts, the platform
// objects, the message window and a sound service, over the game's managers (the small test tables,
// six cars) and the scripted Android side. The application root is a stand-in that builds nothing;
// the garage and the level map are not in the scene. The screen size and the return marker are
// chosen before the scene starts (screenSize(), returnPanel()); the profile has driven the tutorial
// unless tutorialDone() says otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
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
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "game/common/GameMgr.h"
#include "game/data/CarManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/MenuView.h"
#include "game/screens/SidePanels.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameSettings.h"
#include "game/shell/SoundManager.h"
#include "game/ui/MessageWindow.h"
#include "tests/game/shell/bridge_support.h"
#include "tests/support/GameFixture.h"
#include "tests/support/RunTarvix.h"
#include "tests/support/TestTables.h"

namespace titletest {

// A frame of 1/64 s, exact in binary, so the one-second lock ends on a frame boundary.
inline constexpr float kDt = 1.0f / 64.0f;

class TitleTest : public ::testing::Test {
 protected:
  virtual tx::Vec2 screenSize() const { return {854, 480}; }
  virtual BackPanel returnPanel() const { return BackPanel::Normal; }
  // Runs before the scene starts, once the managers exist.
  virtual void beforeStart() {}
  // The profile has driven the tutorial, so Play goes straight to the garage.
  virtual bool tutorialDone() const { return true; }

  void SetUp() override {
    dir = makeTempDir("title");
    namespace fs = std::filesystem;
    copyTestTables(dir);
    // The game's own interface texts, which have the title's tags.
    fs::copy_file(fs::path(TARVIX_ASSETS_DIR) / "data" / "LanguageSheetSerializableSet.json",
                  fs::path(dir) / "LanguageSheetSerializableSet.json", fs::copy_options::overwrite_existing);

    game = std::make_unique<GameFixture>(dir);
    tx::ResourceStore& store = tx::ResourceStore::get();
    tx::registerSpriteLoaders(store);
    tx::registerAudioLoaders(store);
    tx::AudioSystem::get().useSilent();
    tx::EventSystem::get().install();
    tx::Input::get().reset();
    const tx::Vec2 size = screenSize();
    tx::Screen::get().setSize(static_cast<int>(size.x), static_cast<int>(size.y));
    bridgetest::freshStart();
    peer = &bridgetest::useScriptedPeer();
    GameSettings::Reset();
    TextLuangerManager::InitDicByLuange(LanguageType::English);
    GameMgr::bp = returnPanel();

    root = tx::engine().templateScene().createObject("GameContext")->addComponent<GameContext>();
    GameContext::gameContext = root;
    PlayerManager::Instance->SetGuideEd(tutorialDone());
    beforeStart();

    tx::engine().registerScene("Garage", [](tx::Scene& s) {
      s.createObject("Sound")->addComponent<SoundManager>();
      buildMessageLayer(s);  // before the title, as the menu scene has it
      tx::SceneObject& menu = *widgets::canvas(s, "MenuCanvas", 10);
      tx::SceneObject* title = buildTitlePanel(menu);
      buildSidePanels(menu);
      buildPlatformObjects(s);
      title->getComponent<MenuView>()->messageWindow =
          s.find("MessageCanvas")->getComponentInChildren<MessageWindow>(true);
    });
    tx::engine().loadScene("Garage");
    step();
    tx::engine().find("Sound")->getComponent<SoundManager>()->Init();
  }

  void TearDown() override {
    GameContext::gameContext = nullptr;
    GameMgr::bp = BackPanel::Normal;
    GameSettings::Reset();
    bridgetest::freshStart();
    tx::EventSystem::get().clear();
    tx::Input::get().reset();
    tx::Screen::get().setSize(1280, 720);
    tx::clock().timeScale = 1.0f;
    game.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

 public:
  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) tx::engine().frame(kDt);
  }
  static void run(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }

  static MenuView& title() { return *MenuView::Instance; }
  static ShareView& share() { return *ShareView::Instance; }
  static PopularizeView& promotion() { return *PopularizeView::Instance; }
  static CarManager& roster() { return *CarManager::Instance; }

  // A press and release on the widget's centre, handled at the next frame.
  static void tap(const tx::Component& target) {
    auto* rt = target.object().getComponent<tx::RectTransform>();
    tx::Vec2 p = tx::screenCenter(*rt);
    tx::EventSystem::get().pointerDown(0, p);
    tx::EventSystem::get().pointerUp(0, p);
    step();
  }
  // A key down for one frame, then up.
  static void press(const char* key) {
    tx::Input::get().pressKey(key);
    step();
    tx::Input::get().releaseKey(key);
    step();
  }
  static bool shown(const tx::SceneObject* o) { return o && o->activeInHierarchy(); }
  static bool shown(const tx::Component* c) { return c && c->object().activeInHierarchy(); }
  static std::string lastSound() {
    tx::AudioSource* s = SoundManager::Instance->buttonSource();
    return s && s->clip ? s->clip->name : std::string();
  }
  // How many times the Android side was sent `message`.
  int sent(const std::string& message) const {
    int n = 0;
    for (const auto& m : peer->messages()) n += m == message;
    return n;
  }
  // The addresses the game asked the system opener to open, and the store pages it showed.
  std::vector<std::string> opened() const {
    std::vector<std::string> out;
    for (const auto& c : peer->callsOf("open")) out.push_back(c.argument);
    for (const auto& c : peer->callsOf("activity")) out.push_back(c.intent.data);
    return out;
  }

  std::string dir;
  std::unique_ptr<GameFixture> game;
  tx::ScriptedPeer* peer = nullptr;
  GameContext* root = nullptr;
};

}  // namespace titletest
