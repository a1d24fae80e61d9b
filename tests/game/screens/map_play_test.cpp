// Play on the level map: the nitro offer, the exam fee in the currency its page shows, the hand-over to
// the loading screen, the rewarded nitro, the top counters and the desktop keys.
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/KeyMap.h"
#include "game/common/GameMgr.h"
#include "game/data/CarManager.h"
#include "game/ui/MessageWindow.h"
#include "tests/game/screens/map_fixture.h"

namespace maptest {
namespace {

// Drives the level map by taps and key presses, then reads the outcome from the widgets, the
// managers and the messages that reached the scripted Android side. Play puts up the nitro offer,
// on an exam map after the fee is paid, and cancelling it, closing it or earning its reward leads
// on to the loading screen. A rewarded advert takes two halves, a request sent out and a reply
// sent back, and the balance is read after the reply. The balances, currentMap and GameMgr::gt are
// state the taps act on, so a test that depends on one sets it first.
class MapPlay : public MapTest {
 protected:
  // The reply is addressed by the receiver's object and method names, and the frame after it lets
  // the game act on it before the test looks.
  void reply(const std::string& message) {
    peer->reply(ReciveAndroidMsgUtil::ObjectName, ReciveAndroidMsgUtil::MethodName, message);
    step();
  }
  // Matches the whole text against everything the peer has recorded, so it proves neither the
  // order of messages nor how often one was sent.
  bool sent(const std::string& message) const {
    for (const auto& m : peer->messages())
      if (m == message) return true;
    return false;
  }
  static tx::SceneObject* loading() { return find(MapView::kLoadingScreenName); }
  // Frames until the race scene comes in (the bar counts a percent a frame), at most `limit`.
  static std::string raceSceneAfter(int limit) {
    // On a timeout the answer is still "Garage", so the caller's comparison fails and the test
    // does not hang. At a percent a frame the bar needs about 100 frames, and a limit of 200
    // leaves twice that.
    for (int i = 0; i < limit && tx::engine().activeScene()->name() == "Garage"; ++i) step();
    return tx::engine().activeScene()->name();
  }
  // Press and release each get a frame of their own, so a second call with the same key counts as
  // a new press.
  static void key(const char* name) {
    tx::Input::get().pressKey(name);
    step();
    tx::Input::get().releaseKey(name);
    step();
  }
  static bool dialogShown() {
    // The window may not exist yet, which counts as not shown.
    return MessageWindow::Instance && shown(MessageWindow::Instance->tanchang.get());
  }
};

TEST_F(MapPlay, PlayOffersNitroAndCancelLaunchesTheRaceSceneOfTheCurrentMap) {
  tap(*card(0, 0));
  tap(*view()->btnPlay);
  ASSERT_TRUE(shown(view()->imgShowAdGetNos.get()));
  EXPECT_TRUE(sent("OpenGetNos"));
  EXPECT_FALSE(shown(loading()));
  tap(*view()->btnCancel);
  EXPECT_TRUE(shown(loading()));
  // The scene id serves twice: with an id of 3, the message would be "Load3" and the race scene
  // would be named "3".
  const std::string scene = std::to_string(current()->sceneId);
  EXPECT_TRUE(sent("Load" + scene));
  EXPECT_EQ(raceSceneAfter(200), scene);
}

TEST_F(MapPlay, TheOffersCloseButtonStartsTheRaceToo) {
  tap(*view()->btnPlay);
  tap(*view()->btnClose);
  EXPECT_TRUE(shown(loading()));
}

TEST_F(MapPlay, WatchingTheAdvertAddsNitroThenStartsTheRace) {
  // Read before the tap, because the size of the reward is not fixed here; the test asks only that
  // the balance grows.
  const int nitro = PlayerManager::Instance->Nos();
  tap(*view()->btnPlay);
  tap(*view()->btnOk);
  // Nitro and coins share the message "RewardFreeCoins", so the kind kept in GameMgr::gt is what
  // distinguishes this request from the one for coins.
  EXPECT_EQ(GameMgr::gt, AdGetType::FreeNos);
  EXPECT_TRUE(sent("RewardFreeCoins"));
  EXPECT_FALSE(shown(loading()));
  reply("RewardFreeCoins");
  EXPECT_GT(PlayerManager::Instance->Nos(), nitro);
  EXPECT_EQ(view()->txtPlayerNos->text(), std::to_string(PlayerManager::Instance->Nos()));
  EXPECT_TRUE(shown(loading()));
}

TEST_F(MapPlay, FreeCoinsAsksForTheCoinsAdvertAndTheRewardShowsOnTheCounter) {
  // Starts from the other kind, so the check after the tap passes only if the button itself
  // changed it.
  GameMgr::gt = AdGetType::FreeNos;
  const int coins = PlayerManager::Instance->Coins();
  tap(*view()->btnGetFree);
  EXPECT_EQ(GameMgr::gt, AdGetType::FreeCoins);
  EXPECT_TRUE(sent("RewardFreeCoins"));
  reply("RewardFreeCoins");
  EXPECT_GT(PlayerManager::Instance->Coins(), coins);
  EXPECT_EQ(view()->txtPlayerCoins->text(), std::to_string(PlayerManager::Instance->Coins()));
  EXPECT_FALSE(shown(loading()));
}

TEST_F(MapPlay, TheTopBarShowsTheBalancesWhenTheMapOpens) {
  PlayerManager::Instance->AddCoins(1234);
  PlayerManager::Instance->AddTickets(7);
  // The balances were changed behind the open map; hiding and showing it again makes the opening
  // itself responsible for the texts.
  view()->HidePanel();
  view()->ShowPanel();
  EXPECT_EQ(view()->txtPlayerCoins->text(), std::to_string(PlayerManager::Instance->Coins()));
  EXPECT_EQ(view()->txtPlayerTickets->text(), std::to_string(PlayerManager::Instance->Tickets()));
  EXPECT_EQ(view()->txtPlayerNos->text(), std::to_string(PlayerManager::Instance->Nos()));
}

TEST_F(MapPlay, TheExamFeeIsTakenInTheCurrencyItsPageShows) {
  // One row is a price currency, a purse and the expected outcome. Each row that is one short
  // holds the full fee in the other currency, so charging the wrong purse would wrongly let the
  // race start.
  struct Case {
    const char* what;
    bool coinPrice;
    int coins, diamonds;
    bool races;
    const char* dialog;
  };
  const int fee = MapManager::Instance->Episodes[1]->exam_price;
  const Case cases[] = {
      {"coins, enough", true, fee, 0, true, ""},
      {"coins, one short", true, fee - 1, fee, false, "没有足够的金币"},
      {"diamonds, enough", false, 0, fee, true, ""},
      {"diamonds, one short", false, fee, fee - 1, false, "没有足够的钻石"},
  };
  // The rows share one scene, so each pass sets the price type and purse again and clears what the
  // last pass left on screen.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Episode& ep = *MapManager::Instance->Episodes[1];
    ep.exam_price_type = c.coinPrice;
    // The price type was changed under a page already built, so the page is initialised again to
    // pick up the matching currency picture: index 0 for coins, 1 for diamonds.
    view()->ess[2]->Init();
    EXPECT_EQ(view()->ess[2]->imgexamprice->sprite(), view()->coinAndDiamond[c.coinPrice ? 0 : 1]);
    PlayerManager& pm = *PlayerManager::Instance;
    // Despite their names, these two take the amount away. Taking the whole balance leaves zero,
    // so the additions below set the purse exactly.
    pm.GetCoins(pm.Coins());
    pm.GetTickets(pm.Tickets());
    pm.AddCoins(c.coins);
    pm.AddTickets(c.diamonds);
    // An offer or dialog still open from the row before would satisfy this row's checks by itself.
    view()->imgShowAdGetNos->setActive(false);
    if (MessageWindow::Instance) MessageWindow::Instance->Hide();

    MapManager::Instance->currentMap = ep.ExamMap();
    tap(*view()->btnPlay);
    EXPECT_EQ(shown(view()->imgShowAdGetNos.get()), c.races);
    EXPECT_EQ(dialogShown(), !c.races);
    if (c.races) {
      // A paid fee empties the purse it came from, since that held exactly the fee, and leaves the
      // other as it was.
      EXPECT_EQ(pm.Coins(), c.coinPrice ? 0 : c.coins);
      EXPECT_EQ(pm.Tickets(), c.coinPrice ? c.diamonds : 0);
      EXPECT_EQ(view()->txtPlayerCoins->text(), std::to_string(pm.Coins()));
    } else {
      EXPECT_EQ(pm.Coins(), c.coins);  // nothing taken
      EXPECT_EQ(pm.Tickets(), c.diamonds);
      EXPECT_EQ(MessageWindow::Instance->txtMessageTanKuang->text(), c.dialog);
    }
  }
}

TEST_F(MapPlay, AnExamShortOfTheFeeOpensTheShopOnItsCurrencysPage) {
  // The menu scene's shop is not built here: the confirm button asks for it.
  MapManager::Instance->currentMap = MapManager::Instance->Episodes[1]->ExamMap();
  tap(*view()->btnPlay);
  // Stops the test here if no dialog came up, because the next tap goes through
  // MessageWindow::Instance.
  ASSERT_TRUE(dialogShown());
  tx::LogCapture log;
  tap(*MessageWindow::Instance->btnBuy);
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "MapView: no shop to open"));
  EXPECT_FALSE(dialogShown());
  EXPECT_FALSE(shown(loading()));
}

TEST_F(MapPlay, EnterPressesPlayAndEscapeClosesTheOfferByStartingTheRace) {
  key("enter");
  ASSERT_TRUE(shown(view()->imgShowAdGetNos.get()));
  key(tx::keys::Pause);  // Escape
  EXPECT_TRUE(shown(loading()));
}

TEST_F(MapPlay, BackHidesTheMap) {
  tx::LogCapture log;
  key(tx::keys::Back);
  EXPECT_FALSE(shown(view()->UIGameObject.get()));
  // Only the map is built here; the garage it opens is not.
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "MapView: no garage to go back to"));
  // Keys mean nothing to a hidden map.
  key("enter");
  EXPECT_FALSE(shown(view()->imgShowAdGetNos.get()));
}

// Opens the hidden map on Enter, in its own turn of the frame before the map's, as the garage's Go key does.
class OpenMapOnEnter : public tx::Component {
  TX_COMPONENT(OpenMapOnEnter)
 public:
  void onFrame() override {
    MapView* map = MapView::Instance.get();
    // Acts only on a hidden map, so once the map is up Enter is left to the map itself.
    if (map && !map->UIGameObject->activeSelf() && tx::Input::get().keyDown("enter")) map->ShowPanel();
  }
};

class MapOpenedByKey : public MapPlay {
 protected:
  // Being created ahead of the map gives the opener the earlier turn in a frame. In the other
  // order the map would meet the key while still hidden, and the test would prove nothing.
  void addBeforeMap(tx::Scene& scene) override {
    scene.createObject("Opener")->addComponent<OpenMapOnEnter>();
  }
};

TEST_F(MapOpenedByKey, TheKeyThatOpensTheMapIsNotTakenByIt) {
  view()->HidePanel();
  // Within one frame the opener shows the map and the map's own turn follows with Enter still
  // newly down; the map must not read that same press as Play.
  key("enter");
  ASSERT_TRUE(shown(view()->UIGameObject.get()));
  EXPECT_FALSE(shown(view()->imgShowAdGetNos.get()));
  // The next press is the map's.
  settle();
  key("enter");
  EXPECT_TRUE(shown(view()->imgShowAdGetNos.get()));
}

TEST_F(MapPlay, LeaderboardAndAchievementsReportTheProgress) {
  tx::LogCapture log;
  tap(*view()->btnRank);
  EXPECT_TRUE(log.contains(tx::LogLevel::Info, "leaderboard requested: level 1, type 1"));
  PlayerManager& pm = *PlayerManager::Instance;
  tap(*view()->btnLevel);
  // The numbers are joined by spaces in a fixed order: 1, nitro used, the Getcoins figure,
  // diamonds used and the count of SS cars.
  EXPECT_TRUE(log.contains(tx::LogLevel::Info,
                           "achievements requested: 1 " + std::to_string(pm.UsedNos()) + " " +
                               std::to_string(pm.Getcoins()) + " " + std::to_string(pm.UsedDia()) + " " +
                               std::to_string(CarManager::Instance->GetCarNumByCarlevel(CarLevel::SS))));
}

}  // namespace
}  // namespace maptest
