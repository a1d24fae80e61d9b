// The garage as the menu scene "Garage" builds it: the showroom stage, the garage's widget tree on the
// real layout (hit tests, screen fit), the real car models, the lottery strip and the rating prompt
// template.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/KeyMap.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Ui.h"
#include "game/common/GameLayers.h"
#include "game/data/CarManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/CarsView.h"
#include "game/screens/MapView.h"
#include "game/screens/MenuView.h"
#include "game/screens/SetView.h"
#include "game/screens/ShopView.h"
#include "game/screens/SidePanels.h"
#include "game/screens/Sign.h"
#include "game/shell/PoolManager.h"
#include "game/ui/MessageWindow.h"
#include "game/vehicles/PlayShare.h"
#include "game/vehicles/ShowroomCameras.h"
#include "game/vehicles/Zelk_AICarController.h"
#include "tests/support/ContentBoot.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

class GarageScene : public ::testing::Test {
 protected:
  void SetUp() override {
    boot_.emplace(5);
    ASSERT_TRUE(tx::engine().loadScene("Garage"));
    step();
    ASSERT_TRUE(CarsView::Instance);
    view().ShowPanel();
    step(40);  // the slides are over
  }
  void TearDown() override { boot_.reset(); }

  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) tx::engine().frame(kStep);
  }
  static CarsView& view() { return *CarsView::Instance; }
  static void tap(const tx::Component& c) {
    tx::Vec2 p = tx::screenCenter(*c.object().getComponent<tx::RectTransform>());
    tx::EventSystem::get().pointerDown(0, p);
    tx::EventSystem::get().pointerUp(0, p);
    step();
  }
  // The buttons of the main view, which all lie on screen at once.
  static std::vector<tx::Button*> mainButtons() {
    CarsView& v = view();
    return {v.btnBack.get(),  v.btnGetCoins.get(), v.btnGetDiamond.get(), v.btnGetNos.get(),
            v.btnSet.get(),   v.btnPreCar.get(),   v.btnNextCar.get(),    v.btnShowSign.get(),
            v.btnUp.get(),    v.btnColor.get(),    v.btnGetFree.get(),    v.btnBonus.get(),
            v.btnLevel.get(), v.btnNext.get()};
  }

  std::optional<ContentBoot> boot_;
};

TEST_F(GarageScene, TheStageHasTheTurntableTheCamerasAndTheReflectionMap) {
  tx::Scene& scene = *tx::engine().activeScene();
  EXPECT_TRUE(scene.find("Turntable/CarPos"));
  EXPECT_EQ(view().CarPos.get(), scene.find("Turntable/CarPos"));
  ASSERT_TRUE(view().ccr);
  EXPECT_TRUE(view().ccr->targetObject);
  EXPECT_TRUE(view().ccr->getComponent<tx::Camera>());
  CameraMove* attract = view().dragCamera->cm.get();
  ASSERT_TRUE(attract);
  EXPECT_GE(attract->points.size(), 4u);
  EXPECT_LE(attract->points.size(), 5u);
  for (const auto& shot : attract->points) {
    EXPECT_TRUE(shot.startPos && shot.endPos);
    EXPECT_GT(shot.t, 0);
  }
  ASSERT_TRUE(attract->mat);
  EXPECT_FALSE(attract->mat->raycastTarget);
  EXPECT_TRUE(tx::ResourceStore::get().load<tx::Sprite>(view().cheku));
  EXPECT_FALSE(attract->object().activeSelf());
}

TEST_F(GarageScene, EveryGarageSpriteLoads) {
  for (const char* name : {"calendar", "trophy", "wheel", "paint", "wrench", "video", "plus", "swatch",
                           "highlight", "bar_fill", "cheku"})
    EXPECT_TRUE(tx::ResourceStore::get().load<tx::Sprite>(std::string("sprites/garage/") + name)) << name;
}

TEST_F(GarageScene, TheCurrentCarsRealModelStandsOnTheTurntable) {
  tx::SceneObject* model = view().CurrCarObj();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->transform().parent(), &view().CarPos->transform());
  if (auto* ai = model->getComponent<Zelk_AICarController>()) {
    EXPECT_FALSE(ai->enabled());
  }
  PlayShare* share = view().CurrPlayShare();
  ASSERT_TRUE(share);
  ASSERT_TRUE(share->chechuangMaterial);
  EXPECT_EQ(share->chechuangMaterial->getTexture("_ReflectionMap"), view().cheku);
  EXPECT_TRUE(model->find("Light"));
  Car& car = *CarManager::Instance->currentCar;
  EXPECT_EQ(view().txtCarName->text(), car.carname);
}

TEST_F(GarageScene, EveryFieldOfTheGarageIsWired) {
  CarsView& v = view();
  for (auto* b : mainButtons()) {
    ASSERT_TRUE(b);
    EXPECT_GT(b->onClick.listenerCount(), 0) << b->object().name;
  }
  for (auto* b : {v.btnBuyCar.get(), v.btnUpSpeed.get(), v.btnUpBrake.get(), v.btnUpFuel.get(),
                  v.btnUpAcc.get(), v.btnApplyColor.get()}) {
    ASSERT_TRUE(b);
    EXPECT_GT(b->onClick.listenerCount(), 0) << b->object().name;
  }
  EXPECT_EQ(v.btnColors.size(), 10u);
  EXPECT_EQ(v.imgColorlocked.size(), 10u);
  EXPECT_EQ(v.carLevel.size(), 6u);
  EXPECT_FALSE(v.ConisOrDia.empty());
  for (auto* t :
       {v.txtPlayerCoins.get(), v.txtPlayerTickets.get(), v.txtPlayerNos.get(), v.txtCarName.get(),
        v.txtCarCoin.get(), v.txtMaxSpeed.get(), v.txtBrake.get(), v.txtMaxFuel.get(), v.txtAcc.get(),
        v.txtCurrentSpeed.get(), v.txtNextSpeed.get(), v.txtSpeedUpCoins.get(), v.txtAccUpCoins.get()})
    EXPECT_TRUE(t);
  for (auto* o : {v.objLock.get(), v.imgCarInfo.get(), v.Bottom.get(), v.CarnameAndrate.get(), v.imgUp.get(),
                  v.imgUpGL.get(), v.imgColor.get(), v.imgColorGL.get(), v.imgSetGL.get(),
                  v.imgCarInfoToPos.get(), v.Rate.get()})
    EXPECT_TRUE(o);
  EXPECT_EQ(v.Bottom.get(), &v.btnNext->object().transform().parent()->object());
  EXPECT_EQ(v.CarnameAndrate.get(), &v.txtCarName->object().transform().parent()->object());
  ASSERT_TRUE(Bonus::Instance);
  EXPECT_EQ(Bonus::Instance->imgBonus.size(), 8u);
  EXPECT_EQ(Bonus::Instance->carviewBottom.get(), v.Bottom.get());
  RatePanel* rate = v.Rate->getComponent<RatePanel>();
  ASSERT_TRUE(rate);
  EXPECT_TRUE(rate->btnRate && rate->btnCanel);
}

// Each button of the main view takes a tap at its own centre (nothing covers it) and lies on the
// screen, on a wide and on a 4:3 screen.
TEST_F(GarageScene, EveryButtonIsOnScreenAndTakesItsOwnTap) {
  for (tx::Vec2 size : {tx::Vec2{1280, 720}, tx::Vec2{1024, 768}, tx::Vec2{2340, 1080}}) {
    tx::Screen::get().setSize(static_cast<int>(size.x), static_cast<int>(size.y));
    step();
    for (tx::Button* b : mainButtons()) {
      tx::Rect r = b->object().getComponent<tx::RectTransform>()->worldRect();
      EXPECT_GE(r.x, -0.5f) << b->object().name << " at " << size.x << "x" << size.y;
      EXPECT_GE(r.y, -0.5f) << b->object().name;
      EXPECT_LE(r.xMax(), size.x + 0.5f) << b->object().name;
      EXPECT_LE(r.yMax(), size.y + 0.5f) << b->object().name;
      tx::SceneObject* top =
          tx::EventSystem::get().raycast(tx::screenCenter(*b->object().getComponent<tx::RectTransform>()));
      ASSERT_TRUE(top) << b->object().name;
      bool mine = false;
      for (tx::SceneObject* o = top; o;
           o = o->transform().parent() ? &o->transform().parent()->object() : nullptr)
        mine = mine || o == &b->object();
      EXPECT_TRUE(mine) << b->object().name << " is covered by " << top->name << " at " << size.x << "x"
                        << size.y;
    }
  }
}

TEST_F(GarageScene, TapsBrowseAndAskToBuy) {
  const int first = CarManager::Instance->currentCar->ID();
  tap(*view().btnNextCar);
  Car& next = *CarManager::Instance->currentCar;
  EXPECT_NE(next.ID(), first);
  ASSERT_TRUE(next.Locked());
  EXPECT_TRUE(view().objLock->activeInHierarchy());
  PlayerManager::Instance->player.SetCoins(0);
  PlayerManager::Instance->player.SetTickets(0);
  step(20);
  // The scene's first dialog: the message window wakes with it (and must stay up).
  tap(*view().btnBuyCar);
  MessageWindow& w = *MessageWindow::Instance;
  ASSERT_TRUE(w.tanchang->activeInHierarchy());
  EXPECT_EQ(w.txtMessageTanKuang->text(),
            std::string("不足的") + (next.coinsOrDia ? "金币" : "钻石") + ", 想要购买?");
}

TEST_F(GarageScene, AMouseDragOnTheSurfaceTurnsTheShowroom) {
  CameraRotate& orbit = *view().ccr;
  const float before = orbit.xDeg;
  // Between the info panel and the lock, where only the drag surface lies.
  tx::Vec2 p{900, 360};
  tx::SceneObject* hit = tx::EventSystem::get().raycast(p);
  ASSERT_TRUE(hit);
  ASSERT_EQ(hit->name, "DragSurface");
  tx::EventSystem::get().pointerDown(0, p);
  step();
  for (int i = 1; i <= 5; ++i) {
    tx::EventSystem::get().pointerMove(0, p + tx::Vec2{20.0f * static_cast<float>(i), 0});
    step();
  }
  tx::EventSystem::get().pointerUp(0, p + tx::Vec2{100, 0});
  step();
  EXPECT_NEAR(orbit.xDeg - before, 40, 0.5f);  // the idle orbit adds a little on the frames around
}

TEST_F(GarageScene, TheLotteryCoversTheGarageButNotTheTopBar) {
  tap(*view().btnBonus);
  step(20);
  ASSERT_TRUE(Bonus::Instance->UiGameObject->activeInHierarchy());
  tx::Vec2 arrow = tx::screenCenter(*view().btnNextCar->object().getComponent<tx::RectTransform>());
  EXPECT_NE(tx::EventSystem::get().raycast(arrow), &view().btnNextCar->object());
  tap(*view().btnBack);
  EXPECT_FALSE(Bonus::Instance->UiGameObject->activeInHierarchy());
  EXPECT_TRUE(view().CarPos->activeInHierarchy());
}

// One key press is read by one screen: Enter on the title opens the garage (and not, in the same
// frame, the level map behind the garage's Go); Back in the garage returns to the title only.
TEST_F(GarageScene, AKeyThatSwitchesScreensIsReadOnce) {
  view().HidePanel();
  MenuView::Instance->ShowPanel();
  tx::PrefStore::get().setInt("isfristfrist", 1);  // a first visit: no sign-in panel over the garage
  PlayerManager::Instance->SetGuideEd(true);       // Play goes to the garage, not to the tutorial offer
  step(70);                                        // Play takes presses a second after the title starts
  auto press = [](const char* key) {
    tx::Input::get().pressKey(key);
    step();
    tx::Input::get().releaseKey(key);
    step();
  };
  press(CarsView::kGoKey);
  EXPECT_TRUE(view().UIGameObject->activeInHierarchy());
  EXPECT_FALSE(MenuView::Instance->UIGameObject->activeInHierarchy());
  if (MapView::Instance && MapView::Instance->UIGameObject) {
    EXPECT_FALSE(MapView::Instance->UIGameObject->activeInHierarchy());
  }
  step(90);
  press(tx::keys::Back);
  EXPECT_FALSE(view().UIGameObject->activeInHierarchy());
  EXPECT_TRUE(MenuView::Instance->UIGameObject->activeInHierarchy());
  if (ShareView::Instance && ShareView::Instance->UIGameObject) {
    EXPECT_FALSE(ShareView::Instance->UIGameObject->activeInHierarchy());
  }
}

// The pictures and meshes the live scenes hold, each kept alive here so that a new one cannot take the
// address of one that is gone.
struct Drawables {
  std::set<std::shared_ptr<tx::Sprite>> sprites;
  std::set<std::shared_ptr<tx::Mesh>> meshes;
};

void collect(tx::SceneObject& obj, Drawables& d) {
  if (auto* img = obj.getComponent<tx::Image>(); img && img->sprite()) d.sprites.insert(img->sprite());
  if (auto* mr = obj.getComponent<tx::MeshRenderer>(); mr && mr->mesh) d.meshes.insert(mr->mesh);
  for (int i = 0; i < obj.transform().childCount(); ++i) collect(obj.transform().child(i)->object(), d);
}

Drawables drawables() {
  Drawables d;
  // Templates too: a model made from a template may share its meshes, which live on in the template.
  for (tx::Scene* s :
       {tx::engine().activeScene(), &tx::engine().keepAliveScene(), &tx::engine().templateScene()})
    for (auto& root : s->roots()) collect(*root, d);
  return d;
}

template <class T>
std::vector<std::string> newOnes(const std::set<std::shared_ptr<T>>& before,
                                 const std::set<std::shared_ptr<T>>& now) {
  std::vector<std::string> added;
  for (const auto& x : now)
    if (!before.count(x)) added.push_back(x->name.empty() ? "(unnamed)" : x->name);
  return added;
}

// Every screen of the menu is built once: walking through them all (the title, the garage with its
// cars, panels and lottery, the level map, the shop's four pages, settings, the sign-in) makes no new
// picture or mesh after the first walk. A new one each time would be a new upload for the renderer.
TEST_F(GarageScene, SwitchingScreensMakesNoNewPicturesOrMeshes) {
  ASSERT_TRUE(MapView::Instance && ShopView::Instance && SetView::Instance && MenuView::Instance);
  PlayerManager::Instance->SetGuideEd(true);  // the title's Play opens the garage, offering no tutorial
  CarsView& v = view();
  // Each step switches to a screen and lets its slides run; the names say where a new one came from.
  const std::vector<std::pair<const char*, std::function<void()>>> walk = {
      {"next car", [&] { v.OnBtnNextCarClick(true); }},
      {"previous car", [&] { v.OnBtnNextCarClick(false); }},
      {"upgrades", [&] { v.OnBtnShowUpClick(); }},
      {"paint", [&] { v.OnBtnColorClick(); }},
      {"paint closed", [&] { v.OnBtnBackClick(); }},
      {"lottery", [&] { v.OnBtnBonusClick(); }},
      {"lottery closed", [&] { v.OnBtnBackClick(); }},
      {"settings", [&] { v.OnBtnSetClick(); }},
      {"settings closed", [&] { SetView::Instance->OnBtnCloseClick(); }},
      {"sign-in", [&] { v.OnBtnShowSignClick(); }},
      {"sign-in closed", [&] { MenuView::Instance->sign->OnBtnCloseClick(); }},
      {"level map", [&] { v.OnBtnNextClick(); }},
      {"map page", [&] { MapView::Instance->OnBtnNextClick(); }},
      {"map page back", [&] { MapView::Instance->OnBtnLastClick(); }},
      {"shop from the map", [&] { MapView::Instance->OnOpenShowPanel(2); }},
      {"shop diamonds", [&] { ShopView::Instance->ShowShopPanel(0); }},
      {"shop gifts", [&] { ShopView::Instance->ShowShopPanel(1); }},
      {"shop nitro", [&] { ShopView::Instance->ShowShopPanel(3); }},
      {"garage from the shop", [&] { ShopView::Instance->HidePanel(); }},
      {"title", [&] { v.OnBtnBackClick(); }},
      {"garage from the title", [&] { MenuView::Instance->OnBtnPlayClick(); }},
  };
  auto walkThrough = [&](const Drawables* before) {
    for (const auto& [where, go] : walk) {
      go();
      step(70);  // slides, fades and the title's one-second Play lock are over
      if (!before) continue;
      const Drawables now = drawables();
      EXPECT_EQ(newOnes(before->sprites, now.sprites), std::vector<std::string>{}) << where;
      EXPECT_EQ(newOnes(before->meshes, now.meshes), std::vector<std::string>{}) << where;
    }
  };
  walkThrough(nullptr);
  ASSERT_TRUE(v.UIGameObject->activeInHierarchy()) << "the walk ends in the garage";
  const Drawables built = drawables();
  EXPECT_FALSE(built.sprites.empty());
  EXPECT_FALSE(built.meshes.empty());
  walkThrough(&built);
  walkThrough(&built);
}

}  // namespace
