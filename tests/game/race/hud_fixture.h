#pragma once
// The race HUD's pieces on their own: scene "HudUnit" at the 854 x 480 reference screen with the event
// system, the input component, a tween service and the player's car as a record of driving values (its
// object stays inactive, so no physics or engine runs on it: the tests set speed and steering by hand).
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "game/common/GameMgr.h"
#include "game/common/TimeWJ.h"
#include "game/race/InputSystem.h"
#include "game/shell/GameContext.h"
#include "game/ui/UIAnimation.h"
#include "game/vehicles/Zelk_Camera.h"
#include "game/vehicles/Zelk_CarControllerV3.h"

namespace hudtest {

// A power of two, so sums of frames land exactly on 0.25 s and 0.5 s.
inline constexpr float kDt = 1.0f / 64.0f;

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::Input::get().reset();
    tx::EventSystem::get().install();
    tx::Screen::get().setSize(854, 480);
    tx::ResourceStore::get().reset();
    tx::ResourceStore::get().setRoot(TARVIX_ASSETS_DIR);
    tx::registerSpriteLoaders();
    tx::engine().registerScene(sceneName(), [this](tx::Scene& s) { build(s); });
    tx::engine().loadScene(sceneName());
    step();
    mgr_ = std::make_unique<GameMgr>();
  }
  void TearDown() override {
    mgr_.reset();
    GameMgr::Instance = nullptr;
    tx::EventSystem::get().clear();
    tx::Input::get().reset();
    tx::Screen::get().setSize(1280, 720);
    tx::clock().timeScale = 1.0f;
    tx::Engine::reset();
  }
  virtual std::string sceneName() const { return "HudUnit"; }

  void build(tx::Scene& s) {
    input = s.createObject("InputSystem")->addComponent<InputSystem>();
    input->desktopKeys = false;
    s.createObject("UIAnimation")->addComponent<UIAnimation>();
    s.createObject("TimeWJ")->addComponent<TimeWJ>();

    tx::SceneObject* parked = s.createObject("Parked");
    parked->setActive(false);
    car = parked->createChild("Car")->addComponent<Zelk_CarControllerV3>();
    car->initialBrakeTorque = 2500.0f;
    input->carController = car;
    camera = parked->createChild("RaceCamera")->addComponent<Zelk_Camera>();
    Zelk_Camera::Instance = camera;
    context = parked->createChild("Root")->addComponent<GameContext>();
    GameContext::gameContext = context;
  }

 public:
  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) tx::engine().frame(kDt);
  }
  static void run(float seconds) { step(static_cast<int>(seconds / kDt + 0.5f)); }
  static tx::Scene& scene() { return *tx::engine().activeScene(); }

  // A root canvas with no scaler: canvas units are screen pixels.
  static tx::SceneObject* canvas() {
    tx::SceneObject* o = scene().createObject("Canvas");
    o->addComponent<tx::RectTransform>();
    o->addComponent<tx::Canvas>();
    return o;
  }
  // A button centred on the screen point `centre`.
  static tx::Button* button(tx::SceneObject& parent, const std::string& name, tx::Vec2 centre) {
    tx::SceneObject* o = parent.createChild(name);
    auto* rt = o->addComponent<tx::RectTransform>();
    rt->setAnchors({0, 0}, {0, 0});
    rt->setSizeDelta({80, 80});
    rt->setAnchoredPosition(centre);
    o->addComponent<tx::Image>();
    return o->addComponent<tx::Button>();
  }
  static void press(const tx::Component& target, int pointer = 0) {
    tx::EventSystem::get().pointerDown(pointer,
                                       tx::screenCenter(*target.object().getComponent<tx::RectTransform>()));
    step();
  }
  static void release(const tx::Component& target, int pointer = 0) {
    tx::EventSystem::get().pointerUp(pointer,
                                     tx::screenCenter(*target.object().getComponent<tx::RectTransform>()));
    step();
  }

  InputSystem* input = nullptr;
  Zelk_CarControllerV3* car = nullptr;
  Zelk_Camera* camera = nullptr;
  GameContext* context = nullptr;

 private:
  std::unique_ptr<GameMgr> mgr_;
};

}  // namespace hudtest
