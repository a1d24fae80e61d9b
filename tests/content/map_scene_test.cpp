// The level map in the whole menu scene: opened by the garage's Go, back to the garage, the exam fee's
// way to the shop, and Play through the loading screen into the race scene.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/Content.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Ui.h"
#include "game/common/GameLayers.h"
#include "game/common/GameMgr.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/TextLuangerManager.h"
#include "game/screens/CarsView.h"
#include "game/screens/MapView.h"
#include "game/screens/ShopView.h"
#include "game/shell/PoolManager.h"
#include "game/ui/MessageWindow.h"
#include "tests/game/shell/bridge_support.h"
#include "tests/support/ContentBoot.h"

namespace {

// A 64th of a second is a power of two, which a float holds exactly, so adding up frame times
// brings in no rounding. The waits below convert directly: step(40) plays 0.625 s and step(20)
// 0.3125 s.
constexpr float kDt = 1.0f / 64.0f;

class MapScene : public ::testing::Test {
 protected:
  void SetUp() override {
    bridgetest::freshStart();
    bridgetest::useScriptedPeer();
    // The return marker is static and outlives any scene, so it is put back before the load;
    // another value would make the menu open on a different screen.
    GameMgr::bp = BackPanel::Normal;
    boot_.emplace(11, tx::Vec2{854, 480});
    ASSERT_TRUE(tx::engine().loadScene("Garage"));
    step(3);
    ASSERT_TRUE(MapView::Instance && CarsView::Instance);
    CarsView::Instance->ShowPanel();  // as the title's Play does
    step(2);
  }
  void TearDown() override {
    boot_.reset();
    bridgetest::freshStart();
  }

  static void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) tx::engine().frame(kDt);
  }
  // The point is worked out once, before the press, so the release lands on the same spot even if
  // the press moves the widget. Down and up each get a frame of their own. The component's object
  // must carry a RectTransform, as its centre is what gets touched.
  static void tap(const tx::Component& c) {
    tx::Vec2 p = tx::screenCenter(*c.object().getComponent<tx::RectTransform>());
    tx::EventSystem::get().pointerDown(0, p);
    step();
    tx::EventSystem::get().pointerUp(0, p);
    step();
  }
  static bool shown(const tx::SceneObject* o) { return o && o->activeInHierarchy(); }
  static MapView& map() { return *MapView::Instance; }
  // Go in the garage, then time for the pages to come into view and settle.
  static void openMap() {
    // Needs the garage page on show, which SetUp leaves behind.
    tap(*CarsView::Instance->btnNext);
    step(40);
  }

  // Optional, so that the content starts in SetUp and ends in TearDown, ahead of the second
  // freshStart, instead of living as long as the fixture.
  std::optional<ContentBoot> boot_;
};

TEST_F(MapScene, TheGaragesGoOpensTheMapAndBackReturnsToTheGarage) {
  openMap();
  ASSERT_TRUE(shown(map().UIGameObject.get()));
  EXPECT_FALSE(shown(CarsView::Instance->UIGameObject.get()));
  EXPECT_FALSE(shown(map().carContatiner.get()));  // the turntable waits behind the map
  tap(*map().btnBack);
  EXPECT_FALSE(shown(map().UIGameObject.get()));
  EXPECT_TRUE(shown(CarsView::Instance->UIGameObject.get()));
  EXPECT_TRUE(shown(map().carContatiner.get()));
}

TEST_F(MapScene, TheTopBarsShopButtonsOpenTheirShopPages) {
  struct Case {
    const char* what;
    // Pointers to members let the table pair a map button with a shop page before either view is
    // looked up; the loop applies them to the live instances.
    tx::Ref<tx::Button> MapView::*button;
    tx::Ref<tx::SceneObject> ShopView::*page;
  };
  const Case cases[] = {{"diamonds", &MapView::btnGetDiamond, &ShopView::imgShopDiamond},
                        {"coins", &MapView::btnGetCoins, &ShopView::imgShopCoins},
                        {"nitro", &MapView::btnGetNos, &ShopView::imgShopNos}};
  openMap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case finds the map open and skips this. Later ones start with the shop left up by
    // the case before, so it is hidden and the map brought back before the next tap.
    if (!shown(map().UIGameObject.get())) {
      ShopView::Instance->Hide();
      map().ShowPanel();
      step(20);
    }
    tap(*(map().*c.button));
    ASSERT_TRUE(ShopView::Instance);
    EXPECT_TRUE(shown(ShopView::Instance->UIGameObject.get()));
    EXPECT_TRUE(shown(((*ShopView::Instance).*c.page).get()));
  }
}

TEST_F(MapScene, PlayLoadsTheRaceSceneOfThePickedMap) {
  openMap();
  MapManager& maps = *MapManager::Instance;
  Map& first = *maps.Episodes[0]->maps[0];
  // The card's name holds the same two indices as the lookup above, episode 0 and map 0, so the
  // card and the map belong together.
  tx::SceneObject* cardObj = tx::engine().findByName("Episode0Map0");
  ASSERT_TRUE(cardObj);
  tap(*cardObj->getComponent<MapSelelct>());
  ASSERT_EQ(maps.currentMap, &first);
  tap(*map().btnPlay);
  // Play does not load at once: this offer comes up first, and cancelling it leads on to the
  // loading screen.
  ASSERT_TRUE(shown(map().imgShowAdGetNos.get()));
  tap(*map().btnCancel);
  ASSERT_TRUE(shown(map().Load.get()));
  // The race scene is named by the map's scene id in decimal. The name is copied now, so the final
  // check reads nothing from the map after the scene has changed.
  const std::string race = std::to_string(first.sceneId);
  // Waits at most 300 frames, about 4.7 s, and stops at the first change of scene. If none comes,
  // the check below fails with "Garage" as the actual name.
  for (int i = 0; i < 300 && tx::engine().activeScene()->name() == "Garage"; ++i) step();
  EXPECT_EQ(tx::engine().activeScene()->name(), race);
}

TEST_F(MapScene, AnExamShortOfItsFeeOffersTheShopPageOfItsCurrency) {
  struct Case {
    bool coinPrice;
    const char* dialog;
    bool coinsPage;  // else the diamonds page
  };
  openMap();
  tap(*map().btnNext);  // the locked second episode: its exam is the current map
  step(30);
  ASSERT_TRUE(MapManager::Instance->currentMap && MapManager::Instance->currentMap->isexam);
  Episode& ep = *MapManager::Instance->Episodes[1];
  ASSERT_TRUE(ep.exam_price_type);  // the career's exams cost coins; the diamond case is made here
  PlayerManager& pm = *PlayerManager::Instance;
  for (const Case& c : {Case{true, "没有足够的金币", true}, Case{false, "没有足够的钻石", false}}) {
    SCOPED_TRACE(c.dialog);
    ep.exam_price_type = c.coinPrice;
    // Each balance is passed back as the amount, so the case does not depend on what the player
    // starts with. Both currencies are treated alike before each case, since the fee switches from
    // one to the other.
    pm.GetCoins(pm.Coins());
    pm.GetTickets(pm.Tickets());
    if (!shown(map().UIGameObject.get())) {
      ShopView::Instance->Hide();  // only the shop's widgets: its close button would go to the garage
      map().ShowPanel();
      step(20);
    }
    tap(*map().btnPlay);
    MessageWindow& window = *MessageWindow::Instance;
    ASSERT_TRUE(shown(window.tanchang.get()));
    EXPECT_EQ(window.txtMessageTanKuang->text(), c.dialog);
    tap(*window.btnBuy);
    ASSERT_TRUE(ShopView::Instance);
    EXPECT_TRUE(shown(ShopView::Instance->UIGameObject.get()));
    // The two checks take opposite values, so exactly one page may be open: with coinsPage false,
    // the coins page must be hidden and the diamonds page shown.
    EXPECT_EQ(shown(ShopView::Instance->imgShopCoins.get()), c.coinsPage);
    EXPECT_EQ(shown(ShopView::Instance->imgShopDiamond.get()), !c.coinsPage);
    // An exam that cannot be paid for must not reach the loading screen.
    EXPECT_FALSE(shown(map().Load.get()));
  }
}

}  // namespace
