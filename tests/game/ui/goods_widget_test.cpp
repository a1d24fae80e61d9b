// The goods widget: dressed for its shop page, paid with diamonds through the shop or with money through
// the Android side, granted once paid, and hidden when its item cannot be bought again.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "game/data/CarManager.h"
#include "game/data/PlayerManager.h"
#include "game/shell/GameContext.h"
#include "game/ui/GoodMono.h"
#include "tests/game/shell/bridge_support.h"
#include "tests/support/GameFixture.h"

namespace {

// The shop as far as its widgets see it: diamonds are taken from the profile, the top bar is counted.
class FakeShop : public tx::Component, public GoodsShop {
  TX_COMPONENT(FakeShop)
 public:
  bool shown = true;
  int topBarRefreshes = 0;

  // Registers with its own scene, which is how widgets find a shop. onDestroy clears the entry so
  // that no pointer to a destroyed shop is left behind.
  void onCreate() override { GoodsShop::set(*object().scene(), this); }
  void onDestroy() override { GoodsShop::set(*object().scene(), nullptr); }
  bool Shown() const override { return shown; }
  // GetTickets takes the price only if enough diamonds are held, and the grant callback runs at
  // once on success. On failure nothing is called, so the widget grants nothing.
  void ShopDiaTranCoin(int price, std::function<void()> paid) override {
    if (PlayerManager::Instance->GetTickets(price)) paid();
  }
  void UpdateTopTextWithAni(int) override { ++topBarRefreshes; }
};

class GoodsWidgetTest : public ::testing::Test {
 protected:
  // Prepares the profile, the scripted Android peer and the scene recipe, but loads no scene. Each
  // test calls open() first, since widget() builds into the active scene.
  void SetUp() override {
    game = std::make_unique<GameFixture>();
    bridgetest::freshStart();
    peer = &bridgetest::useScriptedPeer();
    tx::EventSystem::get().install();
    // Runs at each loadScene, not here, so it reads withShop as open() last set it and refills
    // `pages` and `shop` for the new scene.
    tx::engine().registerScene("Shop", [this](tx::Scene& s) {
      tx::SceneObject* canvas = s.createObject("Canvas");
      canvas->addComponent<tx::RectTransform>();
      canvas->addComponent<tx::Canvas>();
      for (int page = 0; page < 4; ++page) {
        tx::SceneObject* p = canvas->createChild("Page" + std::to_string(page));
        auto* rt = p->addComponent<tx::RectTransform>();
        rt->setSizeDelta({200, 300});
        // Page centres fall at -300, -100, 100 and 300. With a width of 200 the pages touch
        // without overlapping.
        rt->setAnchoredPosition({-300.0f + 200.0f * static_cast<float>(page), 0});
        pages.emplace_back(p->getComponent<tx::RectTransform>());
      }
      if (withShop) {
        shop = s.createObject("Shop")->addComponent<FakeShop>();
        // Three separate sprites per page let a test tell by pointer alone that both the page and
        // the picture index were right.
        for (int page = 0; page < 4; ++page)
          for (int i = 0; i < 3; ++i)
            shop->pictures[static_cast<size_t>(page)].push_back(std::make_shared<tx::Sprite>());
        for (auto& icon : shop->icons) icon = std::make_shared<tx::Sprite>();
      }
      s.createObject("AndroidMsgReceiver")->addComponent<ReciveAndroidMsgUtil>();
      s.createObject("AndroidMsgSender")->addComponent<SendMsgAndroidUtil>();
    });
    // Created outside the Shop recipe, so open() does not build another one. Its ProDictionary
    // links a product name to the widget that will grant it.
    root = tx::engine().templateScene().createObject("GameContext")->addComponent<GameContext>();
    GameContext::gameContext = root;
  }
  void TearDown() override {
    // The static pointer is cleared before the fixture goes, so it does not carry over into the
    // next test.
    GameContext::gameContext = nullptr;
    bridgetest::freshStart();
    tx::EventSystem::get().clear();
    game.reset();
  }
  // The old page and shop references belong to the previous scene, so they are dropped before
  // loading; the recipe then fills them again. Without a shop, `shop` stays null and must not be
  // used.
  void open(bool shopToo = true) {
    withShop = shopToo;
    pages.clear();
    shop = nullptr;
    tx::engine().loadScene("Shop");
    tx::engine().frame(0.02f);
  }

  // A widget as the shop's template lays it out: every field wired.
  GoodMono* widget(const std::string& name = "Item") {
    tx::SceneObject* o = tx::engine().activeScene()->createObject(name);
    o->addComponent<tx::RectTransform>()->setSizeDelta({180, 260});
    auto* g = o->addComponent<GoodMono>();
    // Hangs the new object under the widget unless another parent is given, as for the price parts
    // on the buy button.
    auto child = [&](const std::string& n, tx::SceneObject* parent = nullptr) {
      tx::SceneObject* c = (parent ? parent : o)->createChild(n);
      c->addComponent<tx::RectTransform>();
      return c;
    };
    g->Img = child("Img")->addComponent<tx::Image>();
    g->imgGetType = child("imgGetType")->addComponent<tx::Image>();
    g->txtInfoGet = child("txtInfoGet")->addComponent<tx::Text>();
    g->txtGiftname = child("txtGiftname")->addComponent<tx::Text>();
    g->txtcost = child("txtcost")->addComponent<tx::Text>();
    // The discount text sits in a "Badge" holder. It is the holder that is shown or hidden, which
    // is why badgeShown looks at the parent.
    g->txtdiscount = child("txtdiscount", child("Badge"))->addComponent<tx::Text>();
    tx::SceneObject* buy = child("btnClick");
    // The button gets a size and an image so that a tap on its centre has something to hit.
    buy->getComponent<tx::RectTransform>()->setSizeDelta({120, 40});
    buy->addComponent<tx::Image>();
    g->btnClick = buy->addComponent<tx::Button>();
    g->imgdia = child("imgdia", buy)->addComponent<tx::Image>();
    // The icon at -30 and the price at 12 are the starting layout against which the dressing test
    // measures a shift.
    g->imgdia->transform().setLocalPosition({-30, 0, 0});
    g->money = child("money", buy)->addComponent<tx::Text>();
    g->money->transform().setLocalPosition({12, 0, 0});
    return g;
  }
  // Goes through the event system like a real touch, so the button's own wiring is tested. Press
  // and release share one point and take effect in the frame that follows.
  void tap(const tx::Component& c) {
    tx::Vec2 p = tx::screenCenter(*c.object().getComponent<tx::RectTransform>());
    tx::EventSystem::get().pointerDown(0, p);
    tx::EventSystem::get().pointerUp(0, p);
    tx::engine().frame(0.02f);
  }
  // Plays the Android side's answer; the frame after it gives the message time to be handled.
  void reply(const std::string& message) {
    peer->reply(ReciveAndroidMsgUtil::ObjectName, ReciveAndroidMsgUtil::MethodName, message);
    tx::engine().frame(0.02f);
  }
  static bool badgeShown(const GoodMono& g) {
    return g.txtdiscount->transform().parent()->object().activeSelf();
  }

  std::unique_ptr<GameFixture> game;
  tx::ScriptedPeer* peer = nullptr;
  GameContext* root = nullptr;
  bool withShop = true;
  std::vector<tx::Ref<tx::RectTransform>> pages;
  FakeShop* shop = nullptr;
};

TEST_F(GoodsWidgetTest, AShopWidgetIsDressedForItsPage) {
  open();
  // One item per kind: coins, diamonds for real money, a discounted gift pack for real money, and
  // a gift pack for diamonds.
  struct Case {
    int goodid;
    int page;
    const char* amount;  // empty: the amount is hidden (gift packs)
    tx::Color amountColour;
    bool realMoney;
    bool badge, oldPrice;
  } cases[] = {
      {0, 0, "5000", {1.0f, 0.92156863f, 0.015686275f, 1.0f}, false, false, false},
      {1, 1, "60", {0.8f, 0.9019608f, 1.0f, 1.0f}, true, false, false},
      {3, 3, "", tx::Color::white(), true, true, true},
      {4, 3, "", tx::Color::white(), false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("goods " + std::to_string(c.goodid));
    GoodMono* g = widget();
    g->Init(c.goodid, pages);
    const GoodInfo& info = *g->Info();
    // Init moves the widget from the scene root to the page of its goods.
    EXPECT_EQ(g->transform().parent(), &pages[static_cast<size_t>(c.page)]->transform());
    EXPECT_EQ(g->Img->sprite(), shop->pictures[static_cast<size_t>(c.page)][static_cast<size_t>(info.picid)]);
    if (c.amount[0]) {
      EXPECT_TRUE(g->txtInfoGet->object().activeSelf());
      EXPECT_EQ(g->txtInfoGet->text(), c.amount);
      EXPECT_EQ(g->txtInfoGet->color(), c.amountColour);
      EXPECT_EQ(g->imgGetType->sprite(), shop->icons[static_cast<size_t>(c.page)]);
      EXPECT_FALSE(g->txtGiftname->object().activeSelf());
    } else {
      EXPECT_FALSE(g->txtInfoGet->object().activeSelf());
      EXPECT_FALSE(g->imgGetType->object().activeSelf());
      EXPECT_TRUE(g->txtGiftname->object().activeSelf());
      EXPECT_EQ(g->txtGiftname->text(), info.itemName);
    }
    EXPECT_EQ(g->money->text(), info.money);
    EXPECT_EQ(g->imgdia->object().activeSelf(), !c.realMoney);
    // An item sold for real money hides the diamond icon, and the price slides into the icon's
    // place at -30. Otherwise the price keeps its 12.
    EXPECT_EQ(g->money->transform().localPosition().x, c.realMoney ? -30.0f : 12.0f);
    EXPECT_EQ(badgeShown(*g), c.badge);
    EXPECT_EQ(g->txtcost->object().activeSelf(), c.oldPrice);
    EXPECT_EQ(root->ProDictionary[info.itemName].get(), g);
    // Init appends to the shop's list, so the newest widget is last.
    EXPECT_EQ(shop->gms.back().get(), g);
  }
}

TEST_F(GoodsWidgetTest, AnItemThatCannotBeBoughtAgainIsGoneOnceBoughtAlsoAfterARestart) {
  open();
  GoodMono* pack = widget("Pack");
  pack->Init(4, pages);  // Starter pack: not for sale twice
  GoodMono* coins = widget("Coins");
  coins->Init(0, pages);  // for sale again and again
  tap(*pack->btnClick);   // 80 diamonds: too dear for the 20 held
  EXPECT_TRUE(pack->object().activeSelf());
  // 20 + 100 makes 120 diamonds, so the price of 80 can now be paid and 40 remain for the coins.
  game->player().AddTickets(100);
  tap(*pack->btnClick);
  EXPECT_FALSE(pack->object().activeSelf());
  coins->Request();
  EXPECT_TRUE(coins->object().activeSelf());

  // The purchase has to come back from stored data. The scene is then opened anew, because the
  // earlier widgets belong to the old one.
  game->restart();
  open();
  GoodMono* again = widget("Pack");
  again->Init(4, pages);
  EXPECT_FALSE(again->object().activeSelf());
  EXPECT_TRUE(shop->gms.empty()) << "a hidden item is not listed";
  GoodMono* coinsAgain = widget("Coins");
  coinsAgain->Init(0, pages);
  EXPECT_TRUE(coinsAgain->object().activeSelf());
}

TEST_F(GoodsWidgetTest, ADiamondItemTheShopCannotChargeForGrantsNothing) {
  open();
  GoodMono* pack = widget();
  pack->Init(4, pages);
  // Read before the request, so the check does not depend on the starting amount.
  const int coins = game->player().Coins();
  tx::LogCapture log;
  pack->Request();
  EXPECT_EQ(game->player().Coins(), coins);
  // The pack costs 80 and the profile starts with 20, so the charge fails, the balance stays whole
  // and the item is not marked as owned.
  EXPECT_EQ(game->player().Tickets(), 20);
  EXPECT_FALSE(game->player().CheckForHave(4));
  EXPECT_TRUE(log.contains(tx::LogLevel::Error, "购买金币"));
}

TEST_F(GoodsWidgetTest, CarIdsUnlockJustTheListedCarsOrEveryCar) {
  open(false);
  struct Case {
    int goodid;
    // Car 0 appears in both lists because it is open from the start.
    std::vector<int> unlocked;
  } cases[] = {{4, {0, 2, 4}}, {3, {0, 1, 2, 3, 4, 5}}};  // [2, 4], then [-1]
  // The order matters, as both cases share one profile. The short list goes first; after the -1
  // item has opened every car, no car would be left locked to check.
  for (const auto& c : cases) {
    SCOPED_TRACE("goods " + std::to_string(c.goodid));
    GoodMono* g = widget();
    g->Init(c.goodid);
    // Called directly to test the grant alone, with no payment and no shop.
    g->GetSomething();
    for (int id = 0; id < 6; ++id) {
      const bool listed = std::find(c.unlocked.begin(), c.unlocked.end(), id) != c.unlocked.end();
      EXPECT_EQ(game->cars().cars[static_cast<size_t>(id)]->Locked(), !listed) << "car " << id;
    }
  }
}

TEST_F(GoodsWidgetTest, BuyingRemoveAdsHidesEveryWidgetOfTheProduct) {
  open();
  GoodMono* first = widget("RemoveAds1");
  first->Init(2, pages);
  GoodMono* second = widget("RemoveAds2");
  second->Init(2, pages);
  GoodMono* coins = widget("Coins");
  coins->Init(0, pages);
  // Only the second widget asks, yet the first must vanish as well, because hiding goes by product
  // and not by widget.
  second->Request();
  EXPECT_EQ(peer->messages().back(), "RewardDiamondBuy");
  // Asking only sends a message. The ads flag and the hiding wait for this confirmation.
  reply("RewardDiamondBuy");
  EXPECT_TRUE(game->player().RemoveAds());
  EXPECT_FALSE(first->object().activeSelf());
  EXPECT_FALSE(second->object().activeSelf());
  EXPECT_TRUE(coins->object().activeSelf());
  // One purchase refreshes the bar once, even though two widgets were hidden.
  EXPECT_EQ(shop->topBarRefreshes, 1);
  // A later widget of the product hides itself at once.
  GoodMono* late = widget("RemoveAds3");
  late->Init(2);
  EXPECT_FALSE(late->object().activeSelf());
}

TEST_F(GoodsWidgetTest, TheWidgetRegisteredLastGrantsAConfirmedPurchase) {
  open();
  GoodMono* shopItem = widget("ShopItem");
  shopItem->Init(1, pages);
  GoodMono* pauseItem = widget("PauseItem");
  pauseItem->tusi = false;
  pauseItem->Init(1);
  // Both widgets sell the same product, and the later Init replaced the earlier entry.
  EXPECT_EQ(root->ProDictionary["com.example.dia1"].get(), pauseItem);
  shopItem->Request();
  pauseItem->Request();
  EXPECT_EQ(peer->messages(), (std::vector<std::string>{"RewardDiamondBuy", "RewardDiamondBuy"}));
  const int tickets = game->player().Tickets();
  reply("RewardDiamondBuy");
  // Two requests but one confirmation: 60 diamonds arrive once, not 120, because the dictionary
  // leads to a single widget.
  EXPECT_EQ(game->player().Tickets(), tickets + 60);
}

TEST_F(GoodsWidgetTest, WithoutAShopADiamondItemIsNotSoldAndAGrantSkipsTheShopSteps) {
  open(false);
  GoodMono* g = widget();
  g->Init(0);
  tx::LogCapture log;
  g->Request();
  // With no shop to take the diamonds, the request ends in a log line and the starting 20 are
  // untouched.
  EXPECT_EQ(game->player().Tickets(), 20);
  EXPECT_TRUE(log.contains(tx::LogLevel::Info, "this scene has none"));
  const int coins = game->player().Coins();
  // The grant itself needs no shop: the 5000 coins arrive, and the item stays visible because it
  // can be bought again.
  g->GetSomething();
  EXPECT_EQ(game->player().Coins(), coins + 5000);
  EXPECT_TRUE(g->object().activeSelf());
}

TEST_F(GoodsWidgetTest, AHiddenShopIsNotRefreshed) {
  open();
  // Hiding the shop affects only the top bar. The sale still goes through it, and the profile's
  // starting 1000 coins gain 5000.
  shop->shown = false;
  GoodMono* g = widget();
  g->Init(0, pages);
  tap(*g->btnClick);
  EXPECT_EQ(game->player().Coins(), 1000 + 5000);
  EXPECT_EQ(shop->topBarRefreshes, 0);
}

}  // namespace
