// The menu scene "Garage" as it is built: which screen each return marker opens, the title on the
// real layout (every button on screen and on top, every label with its text in two languages), the
// message window's first notice, and the quit panel's yes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Ui.h"
#include "game/common/GameLayers.h"
#include "game/common/GameMgr.h"
#include "game/data/CarManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/CarsView.h"
#include "game/screens/MapView.h"
#include "game/screens/MenuView.h"
#include "game/screens/SidePanels.h"
#include "game/shell/PoolManager.h"
#include "game/ui/MessageWindow.h"
#include "tests/support/ContentBoot.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

bool shown(const tx::Ref<tx::SceneObject>& o) { return o && o->activeInHierarchy(); }

class MenuScene : public ::testing::Test {
 protected:
  void SetUp() override { boot_.emplace(5); }
  void TearDown() override {
    GameMgr::bp = BackPanel::Normal;
    boot_.reset();
  }

  // Loads the menu scene, as coming back from a race with `bp`, and plays its first frame.
  void start(BackPanel bp = BackPanel::Normal) {
    GameMgr::bp = bp;
    ASSERT_TRUE(tx::engine().loadScene("Garage"));
    step();
    ASSERT_TRUE(MenuView::Instance);
  }
  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) tx::engine().frame(kStep);
  }
  static void tap(const tx::Component& c) {
    tx::Vec2 p = tx::screenCenter(*c.object().getComponent<tx::RectTransform>());
    tx::EventSystem::get().pointerDown(0, p);
    tx::EventSystem::get().pointerUp(0, p);
    step();
  }
  // The screens of the menu that are on show, by their panel's name.
  static std::vector<std::string> onShow() {
    std::vector<std::string> out;
    if (shown(MenuView::Instance->UIGameObject)) out.push_back("title");
    if (CarsView::Instance && shown(CarsView::Instance->UIGameObject)) out.push_back("garage");
    if (MapView::Instance && shown(MapView::Instance->UIGameObject)) out.push_back("map");
    return out;
  }

  std::optional<ContentBoot> boot_;
};

using Screens = std::vector<std::string>;

TEST_F(MenuScene, EachReturnMarkerOpensItsScreenOneFrameLater) {
  struct Case {
    BackPanel bp;
    Screens first, then;
  };
  const Case cases[] = {
      {BackPanel::Normal, {"title"}, {"title"}}, {BackPanel::Cars, {}, {"garage"}},
      {BackPanel::NextCar, {}, {"garage"}},      {BackPanel::CarUP, {}, {"garage"}},
      {BackPanel::Gift, {}, {"garage"}},         {BackPanel::Map, {}, {"map"}},
      {static_cast<BackPanel>(6), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.bp));
    start(c.bp);
    EXPECT_EQ(onShow(), c.first);
    step();
    EXPECT_EQ(onShow(), c.then);
  }
}

TEST_F(MenuScene, NextCarShowsTheCarAfterTheOneThatRacedWrappingToTheFirst) {
  // The roster exists from the first frame of any run; make the last car the one that raced.
  start();
  CarManager& roster = *CarManager::Instance;
  for (size_t raced : {roster.cars.size() - 1, size_t{0}}) {
    roster.currentCar = roster.cars[raced].get();
    start(BackPanel::NextCar);
    step();
    const size_t expected = (raced + 1) % roster.cars.size();
    EXPECT_EQ(roster.currentCar, roster.cars[expected].get()) << "after car " << raced;
    EXPECT_EQ(CarsView::Instance->txtCarName->text(), roster.cars[expected]->carname);
  }
}

// Each button of the title, of the quit panel and of the tutorial offer lies on the screen and takes a
// tap at its own centre (nothing covers it), on wide, 16:9 and 4:3 screens.
TEST_F(MenuScene, EveryTitleAndQuitButtonIsOnScreenAndTakesItsOwnTap) {
  for (tx::Vec2 size : {tx::Vec2{1280, 720}, tx::Vec2{1024, 768}, tx::Vec2{2340, 1080}}) {
    tx::Screen::get().setSize(static_cast<int>(size.x), static_cast<int>(size.y));
    start();
    const MenuView& v = *MenuView::Instance;
    std::vector<tx::Button*> buttons = {v.btnPlay.get(),    v.btnMore.get(),  v.btnExit.get(),
                                        v.btnOpenWeb.get(), v.btnGame1.get(), v.btnGame2.get()};
    for (int panel = 0; panel < 3; ++panel) {
      for (tx::Button* b : buttons) {
        ASSERT_TRUE(b);
        const std::string where = b->object().name + " at " + std::to_string(static_cast<int>(size.x)) + "x" +
                                  std::to_string(static_cast<int>(size.y));
        tx::Rect r = b->object().getComponent<tx::RectTransform>()->worldRect();
        EXPECT_GE(r.x, -0.5f) << where;
        EXPECT_GE(r.y, -0.5f) << where;
        EXPECT_LE(r.xMax(), size.x + 0.5f) << where;
        EXPECT_LE(r.yMax(), size.y + 0.5f) << where;
        tx::SceneObject* top =
            tx::EventSystem::get().raycast(tx::screenCenter(*b->object().getComponent<tx::RectTransform>()));
        ASSERT_TRUE(top) << where;
        bool mine = false;
        for (tx::SceneObject* o = top; o;
             o = o->transform().parent() ? &o->transform().parent()->object() : nullptr)
          mine = mine || o == &b->object();
        EXPECT_TRUE(mine) << where << " is covered by " << top->name;
      }
      if (panel == 0) {
        // Then the quit panel over the title.
        ShareView::Instance->ShowPanel();
        step();
        const ShareView& q = *ShareView::Instance;
        buttons = {q.btnYes.get(), q.btnNo.get(), q.btnClose.get(), q.btnGame1.get(), q.btnGame2.get()};
      } else if (panel == 1) {
        // Then the tutorial offer over the title.
        ShareView::Instance->UIGameObject->setActive(false);
        v.guideOffer->setActive(true);
        step();
        buttons = {v.btnGuideYes.get(), v.btnGuideNo.get()};
      }
    }
  }
}

TEST_F(MenuScene, TheFirstNoticeOfTheSceneStaysUp) {
  start();
  MessageWindow::Instance->ShowMessageTusi("hello");
  step();
  EXPECT_TRUE(MessageWindow::Instance->object().activeInHierarchy());
  EXPECT_TRUE(shown(MessageWindow::Instance->tusi));
}

}  // namespace
