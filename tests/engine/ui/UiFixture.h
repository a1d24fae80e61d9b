#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/Engine.h"
#include "engine/ui/Ui.h"

namespace tx::test {

// A live scene with a 854 x 480 screen (canvas units are pixels unless a test adds a scaler) and the
// event system in the frame.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::reset();
    EventSystem::get().install();
    tx::Screen::get().setSize(854, 480);
    engine().registerScene("ui", [](Scene&) {});
    engine().loadScene("ui");
    step();
  }
  void TearDown() override {
    EventSystem::get().clear();
    tx::Screen::get().setSize(1280, 720);
  }

 public:
  static void step() { engine().frame(1.0f / 60.0f); }
  static EventSystem& es() { return EventSystem::get(); }
  static Scene& scene() { return *engine().activeScene(); }

  static Canvas* makeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    SceneObject* o = scene().createObject(name);
    o->addComponent<RectTransform>();
    auto* c = o->addComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
  }

  // A widget whose rectangle is `r` in its parent's units, measured from the parent's bottom-left.
  static RectTransform* place(SceneObject& parent, const std::string& name, Rect r) {
    SceneObject* o = parent.createChild(name);
    auto* rt = o->addComponent<RectTransform>();
    rt->setAnchors({0, 0}, {0, 0});
    rt->setPivot({0, 0});
    rt->setSizeDelta({r.width, r.height});
    rt->setAnchoredPosition({r.x, r.y});
    return rt;
  }
  static Image* image(SceneObject& parent, const std::string& name, Rect r) {
    return place(parent, name, r)->object().addComponent<Image>();
  }
  static Button* button(SceneObject& parent, const std::string& name, Rect r) {
    Image* img = image(parent, name, r);
    return img->object().addComponent<Button>();
  }

  static void tap(Vec2 p, int id = 0) {
    es().pointerDown(id, p);
    es().pointerUp(id, p);
    step();
  }
};

// Writes every event it receives as "name:event" into one shared log.
inline std::vector<std::string> g_events;

class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
  TX_COMPONENT(Recorder)
 public:
  void onPointerEnter(PointerEventData&) override { log("enter"); }
  void onPointerExit(PointerEventData&) override { log("exit"); }
  void onPointerDown(PointerEventData&) override { log("down"); }
  void onPointerUp(PointerEventData&) override { log("up"); }
  void onPointerClick(PointerEventData&) override { log("click"); }

 private:
  void log(const char* what) { g_events.push_back(object().name + ":" + what); }
};

// Records drag callbacks and the deltas the drags carried.
class DragRecorder : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  TX_COMPONENT(DragRecorder)
 public:
  std::vector<Vec2> deltas;
  int begins = 0, ends = 0;
  Vec2 pressPosition;
  void onBeginDrag(PointerEventData&) override { ++begins; }
  void onDrag(PointerEventData& e) override {
    deltas.push_back(e.delta);
    pressPosition = e.pressPosition;
  }
  void onEndDrag(PointerEventData&) override { ++ends; }
};

}  // namespace tx::test
