#pragma once
// A live scene for the game's interface pieces: the 854 × 480 reference screen (canvas units are
// screen pixels), the event system in the frame, and a frame step that is exact in binary so timer
// sums land on their boundaries.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Screen.h"
#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"

namespace uitest {

inline constexpr float kDt = 1.0f / 64.0f;

class UiGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tx::Engine::reset();
    tx::EventSystem::get().install();
    tx::Screen::get().setSize(854, 480);
    tx::engine().registerScene("ui", [](tx::Scene&) {});
    tx::engine().loadScene("ui");
    step();
  }
  void TearDown() override {
    tx::EventSystem::get().clear();
    tx::Screen::get().setSize(1280, 720);
    tx::Engine::reset();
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
  // A widget centred on the screen point `centre`.
  static tx::RectTransform* widget(tx::SceneObject& parent, const std::string& name, tx::Vec2 centre,
                                   tx::Vec2 size = {100, 60}) {
    tx::SceneObject* o = parent.createChild(name);
    auto* rt = o->addComponent<tx::RectTransform>();
    rt->setAnchors({0, 0}, {0, 0});
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(centre);
    return rt;
  }
  static tx::Button* button(tx::SceneObject& parent, const std::string& name, tx::Vec2 centre) {
    tx::RectTransform* rt = widget(parent, name, centre);
    rt->object().addComponent<tx::Image>();
    return rt->object().addComponent<tx::Button>();
  }
  // A press and release on the widget's centre, handled at the next frame.
  static void tap(const tx::Component& target, int pointer = 0) {
    auto* rt = target.object().getComponent<tx::RectTransform>();
    tx::Vec2 p = tx::screenCenter(*rt);
    tx::EventSystem::get().pointerDown(pointer, p);
    tx::EventSystem::get().pointerUp(pointer, p);
    step();
  }
};

}  // namespace uitest
