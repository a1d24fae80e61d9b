// The shop on the menu scene with the small test goods table: coins.small (page 0, 20 diamonds for 5000
// coins), com.example.dia1 (page 1, real money), and on the gift page remove.ads, super.gift (real money:
// every car, 20000 coins, 100 diamonds, 10 nitro, no more ads) and "Starter pack" (80 diamonds: 3000 coins,
// 5 nitro, cars 2 and 4; once).
#include <algorithm>

#include "engine/core/Log.h"
#include "game/data/MapManager.h"
#include "tests/game/screens/shop_fixture.h"

namespace {

using shoptest::MenuScreensTest;

// Buys, browses and scrolls in the shop on a small goods table whose prices and contents are
// known, so the expected balances can be written out as sums. A diamond purchase settles at once
// in the player's data, while a real-money one waits for the Android side to confirm it. The
// counters on screen are checked apart from the balances because the coin counter deliberately
// lags behind. Tests reach the shop through open() or through the buttons of the garage and the
// map, and restart when they need the cards built again from saved purchases.
class ShopTest : public MenuScreensTest {
 protected:
  // The base reads this during its SetUp to choose the tables. The counts below rest on it: five
  // goods, six cars.
  bool smallTables() const override { return true; }

  void SetUp() override {
    MenuScreensTest::SetUp();
    garage().ShowPanel();
    run(1.0f);
  }

  // For goods that are listed. A sold one-time pack has no card after a restart, and the test for
  // that asks shop().Card itself to see the null.
  static GoodMono& card(const std::string& name) {
    GoodMono* c = shop().Card(name);
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }
  // Takes the page number of the goods table, where 0 is coins. The shop's tabs are numbered
  // separately, by constants such as kCoinsPage, and those are what open() takes.
  static tx::RectTransform& row(int goodsPage) { return *shop().GoodParent[static_cast<size_t>(goodsPage)]; }
  // Opens the shop on `page` as the garage's buttons do, its counters showing the balances.
  static void open(int page) {
    shop().ShowShopPanel(page);
    step();
  }
};

TEST_F(ShopTest, EachPageIsACardWidthPerCardAndOneMoreWide) {
  ASSERT_TRUE(shop().CardsBuilt());
  EXPECT_EQ(shop().gms.size(), 5u);
  // Goods pages: 0 coins, 1 diamonds, 2 nitro, 3 gift packs.
  const struct {
    int page;
    float width;
  } rows[] = {{0, 510}, {1, 510}, {2, 255}, {3, 1020}};
  // A card is 255 wide and a row has room for one more than it holds: one card gives 2 x 255 =
  // 510, no cards 255, and three gift packs 4 x 255 = 1020.
  for (const auto& r : rows) {
    EXPECT_FLOAT_EQ(row(r.page).sizeDelta().x, r.width) << "page " << r.page;
    EXPECT_FLOAT_EQ(row(r.page).sizeDelta().y, 369) << "page " << r.page;
  }
  EXPECT_EQ(card("Starter pack").transform().parent(), &row(3).transform());
  EXPECT_EQ(card("coins.small").transform().parent(), &row(0).transform());
}

TEST_F(ShopTest, ABoughtOneTimePackStillCountsInItsPageWidth) {
  pm().SetGoodHave(4);  // the starter pack
  restart();
  // Still 4 x 255, as if all three packs were listed, although the sold one has no card any more.
  EXPECT_FLOAT_EQ(row(3).sizeDelta().x, 1020);
  EXPECT_EQ(shop().Card("Starter pack"), nullptr);  // not listed, not for sale
}

TEST_F(ShopTest, CoinsBoughtWithTheWholeDiamondBalanceShowZeroAtOnceAndCountUpAfterASecond) {
  // Exactly the price, so the purchase leaves zero, the balance a counter could most easily fail
  // to redraw. The coins go from 700 to 700 + 5000 = 5700.
  pm().player.SetTickets(20);
  pm().player.SetCoins(700);
  open(ShopView::kCoinsPage);
  ASSERT_TRUE(shown(&card("coins.small")));
  tap(*card("coins.small").btnClick);
  EXPECT_EQ(pm().Tickets(), 0);
  EXPECT_EQ(pm().Coins(), 5700);
  // The data already holds both new balances here, yet only the diamond counter has moved; the
  // coin counter waits a second before it starts.
  EXPECT_EQ(text(shop().txtPlayerTickets.get()), "0");
  EXPECT_EQ(text(shop().txtPlayerCoins.get()), "700");
  // The waits add up: about 0.9 s is still inside the delay, 1.4 s is in the middle of the count
  // and 2.2 s is past its end.
  run(0.9f);
  EXPECT_EQ(text(shop().txtPlayerCoins.get()), "700");
  run(0.5f);
  const int counting = std::stoi(text(shop().txtPlayerCoins.get()));
  EXPECT_GT(counting, 700);
  EXPECT_LT(counting, 5700);
  run(0.8f);
  EXPECT_EQ(text(shop().txtPlayerCoins.get()), "5700");
  EXPECT_EQ(text(shop().txtPlayerTickets.get()), "0");
  EXPECT_EQ(lastSound(), "reward");
  EXPECT_TRUE(shown(&card("coins.small")));  // coins can be bought again
}

TEST_F(ShopTest, ADiamondPackGrantsEverythingItHolds) {
  pm().player.SetTickets(100);
  const int coins = pm().Coins(), nos = pm().Nos();
  // Makes sure that car 2 starts locked, or finding it unlocked later would mean nothing.
  ASSERT_TRUE(game->cars().cars[2]->Locked());
  open(ShopView::kGiftsPage);
  tap(*card("Starter pack").btnClick);
  EXPECT_EQ(pm().Tickets(), 20);
  EXPECT_EQ(pm().Coins(), coins + 3000);
  EXPECT_EQ(pm().Nos(), nos + 5);
  EXPECT_FALSE(game->cars().cars[2]->Locked());
  EXPECT_FALSE(game->cars().cars[4]->Locked());
  // Car 3 lies between the two that the pack holds, so this catches a grant that unlocks a range.
  EXPECT_TRUE(game->cars().cars[3]->Locked());
  EXPECT_TRUE(pm().CheckForHave(4));
  EXPECT_FALSE(shown(&card("Starter pack")));  // once only
  // Nitro and diamonds are written at once and stay; coins count up after a second.
  for (float wait : {0.0f, 1.2f, 1.5f}) {
    run(wait);
    EXPECT_EQ(text(shop().txtPlayerNos.get()), std::to_string(nos + 5)) << wait;
    EXPECT_EQ(text(shop().txtPlayerTickets.get()), "20") << wait;
  }
  EXPECT_EQ(text(shop().txtPlayerCoins.get()), std::to_string(coins + 3000));
}

TEST_F(ShopTest, AShortBalanceShowsTheNoticeAndSpendsAndGrantsNothing) {
  // One below the price of 20, the tightest balance that must be refused.
  pm().player.SetTickets(19);
  const int coins = pm().Coins();
  open(ShopView::kCoinsPage);
  tap(*card("coins.small").btnClick);
  EXPECT_EQ(notice(), *TextLuangerManager::GetStringByTag(TextTag::NOT_Enough_Diamond));
  EXPECT_EQ(lastSound(), "wrong");
  EXPECT_EQ(pm().Tickets(), 19);
  EXPECT_EQ(pm().Coins(), coins);
  // A refused purchase must not leave the good marked as owned either.
  EXPECT_FALSE(pm().CheckForHave(0));
  EXPECT_EQ(text(shop().txtPlayerTickets.get()), "19");
}

TEST_F(ShopTest, TheCarGiftPopUpShowsTheGiftAndBuysItThroughTheAndroidSide) {
  open(ShopView::kGiftsPage);
  ASSERT_TRUE(shop().btnShowCarGift);
  tap(*shop().btnShowCarGift);
  ASSERT_TRUE(shown(shop().imgCarGift.get()));
  const ShopView::CarGiftFace& face = shop().carGift;
  // The gift's cars are shown as a number, and it equals the six cars of the small table.
  EXPECT_EQ(text(face.cars.get()), "6");  // every car
  EXPECT_EQ(text(face.coins.get()), "20000");
  EXPECT_EQ(text(face.nos.get()), "10");
  EXPECT_EQ(text(face.price.get()), "$9.99");
  EXPECT_EQ(text(face.cost.get()), "$19.99");
  EXPECT_EQ(text(face.discount.get()), "50%");

  tap(*shop().btnBuy);
  EXPECT_FALSE(shown(shop().imgCarGift.get()));
  EXPECT_TRUE(sent("RewardDiamondBuy"));
  EXPECT_TRUE(game->cars().cars[5]->Locked());  // nothing until the Android side confirms
  // The confirmation carries the same text as the request. It is this reply that unlocks the cars,
  // removes the adverts and takes the card away.
  reply("RewardDiamondBuy");
  for (const auto& car : game->cars().cars) EXPECT_FALSE(car->Locked());
  EXPECT_TRUE(pm().RemoveAds());
  EXPECT_FALSE(shown(&card("super.gift")));
  // Sold: the pop-up does not come back, and its button goes.
  tap(*shop().btnShowCarGift);
  EXPECT_FALSE(shown(shop().imgCarGift.get()));
  EXPECT_FALSE(shown(shop().btnShowCarGift.get()));
}

TEST_F(ShopTest, CancelClosesThePopUpAndOpeningTheShopAgainStartsWithoutIt) {
  open(ShopView::kGiftsPage);
  tap(*shop().btnShowCarGift);
  tap(*shop().btnCancel);
  EXPECT_FALSE(shown(shop().imgCarGift.get()));
  EXPECT_EQ(lastSound(), "confirm");
  tap(*shop().btnShowCarGift);
  // No frame is run after this call, so the pop-up has to be closed by the call itself and not by
  // a later update.
  shop().ShowShopPanel(ShopView::kCoinsPage);
  EXPECT_FALSE(shown(shop().imgCarGift.get()));
}

TEST_F(ShopTest, AdvertisementsRemovedByTheGiftTakeTheRemoveAdsItemOffSaleAfterARestart) {
  pm().SetRemoveAds(true);  // the car gift removes them; remove.ads itself was never bought
  restart();
  // The card is still built and can be looked up, but its object is switched off. That differs
  // from a sold one-time pack, which gets no card.
  EXPECT_FALSE(shop().Card("remove.ads")->object().activeSelf());
}

TEST_F(ShopTest, OpenedFromTheLevelMapBackLandsInTheGarage) {
  // Hidden by hand first, so that the garage being visible at the end can only come from the
  // shop's Back button.
  garage().HidePanel();
  map().ShowPanel();
  run(0.5f);
  ASSERT_TRUE(map().btnGetCoins);
  tap(*map().btnGetCoins);
  EXPECT_TRUE(shop().Shown());
  EXPECT_EQ(shop().Page(), ShopView::kCoinsPage);
  EXPECT_FALSE(shown(map().UIGameObject.get()));
  EXPECT_FALSE(shown(garage().UIGameObject.get()));
  ASSERT_TRUE(shop().CarPos);  // the showroom's, found by the layout
  // The showroom's cars are put away while the shop is open and must be back once it closes.
  EXPECT_FALSE(shop().CarPos->activeSelf());
  EXPECT_TRUE(sent("OpenShowShopPanel"));

  tap(*shop().btnBack);
  EXPECT_FALSE(shop().Shown());
  EXPECT_TRUE(shown(garage().UIGameObject.get()));
  EXPECT_FALSE(shown(map().UIGameObject.get()));
  EXPECT_TRUE(shop().CarPos->activeSelf());
}

TEST_F(ShopTest, PagesAndTabs) {
  open(ShopView::kNitroPage);
  // A page number outside 0..3 keeps the page shown last.
  open(7);
  // The request for page 7 changed nothing, so the nitro page opened just before is still the
  // current one.
  EXPECT_EQ(shop().Page(), ShopView::kNitroPage);
  EXPECT_TRUE(shown(shop().imgShopNos.get()));
  tap(*shop().btnShowDiamond);
  EXPECT_EQ(lastSound(), "click");
  // Listed in the order of the shop's page numbers, because the loop compares its index with
  // kDiamondsPage.
  const std::pair<tx::SceneObject*, tx::Button*> pages[] = {
      {shop().imgShopDiamond.get(), shop().btnShowDiamond.get()},
      {shop().imgShopGift.get(), shop().btnShowGift.get()},
      {shop().imgShopCoins.get(), shop().btnShowCoins.get()},
      {shop().imgShopNos.get(), shop().btnShowNos.get()}};
  for (int i = 0; i < 4; ++i) {
    const bool chosen = i == ShopView::kDiamondsPage;
    EXPECT_EQ(pages[i].first->activeSelf(), chosen) << i;
    EXPECT_EQ(pages[i].second->getComponent<tx::Image>()->sprite(),
              chosen ? shop().selected : shop().noselect)
        << i;
  }
}

TEST_F(ShopTest, FreeOffersAskForARewardedAdvertisementOfTheirKind) {
  // Holding the button as a pointer to member lets one loop tap four different fields of the shop.
  const struct {
    tx::Ref<tx::Button> ShopView::*button;
    int page;
    AdGetType kind;
  } offers[] = {{&ShopView::btnFreeDiamond, ShopView::kDiamondsPage, AdGetType::FreeDiamond},
                {&ShopView::btnFreeNos, ShopView::kNitroPage, AdGetType::FreeNos},
                {&ShopView::btnFreeCoins, ShopView::kCoinsPage, AdGetType::FreeCoins},
                {&ShopView::btnGetFree, ShopView::kGiftsPage, AdGetType::FreeCoins}};
  for (const auto& o : offers) {
    // A kind that no row expects. Without the reset the last row would pass on the value left by
    // the one before, since both want FreeCoins.
    GameMgr::gt = AdGetType::DoubleReward;
    open(o.page);
    tap(*(shop().*o.button));
    EXPECT_EQ(GameMgr::gt, o.kind);
  }
  EXPECT_TRUE(sent("RewardFreeCoins"));
}

TEST_F(ShopTest, EscapeClosesThePopUpFirstThenTheShop) {
  open(ShopView::kGiftsPage);
  step();
  tap(*shop().btnShowCarGift);
  // One key press closes one layer: the pop-up goes and the shop stays. The second press then
  // reaches the shop and returns to the garage.
  press("pause");
  EXPECT_FALSE(shown(shop().imgCarGift.get()));
  EXPECT_TRUE(shop().Shown());
  press("back");
  EXPECT_FALSE(shop().Shown());
  EXPECT_TRUE(shown(garage().UIGameObject.get()));
}

TEST_F(ShopTest, ARowThatFitsIsCentredWithEveryCardInsideThePage) {
  open(ShopView::kGiftsPage);
  const auto page = shop().imgShopGift->getComponent<tx::RectTransform>()->worldCorners();
  const float pageLeft = page[0].x, pageRight = page[2].x;
  // Both start at the opposite edge of the page, so the first visible card replaces them and the
  // rest widen the span.
  float first = pageRight, last = pageLeft;
  tx::Transform& cards = row(3).transform();
  for (int i = 0; i < cards.childCount(); ++i) {
    // Cards off sale remain children of the row but take no visible place, so they must not count
    // towards the margins.
    if (!cards.child(i)->object().activeSelf()) continue;
    const auto c = cards.child(i)->object().getComponent<tx::RectTransform>()->worldCorners();
    EXPECT_GE(c[0].x, pageLeft) << i;
    EXPECT_LE(c[2].x, pageRight) << i;
    first = std::min(first, c[0].x);
    last = std::max(last, c[2].x);
  }
  EXPECT_NEAR(first - pageLeft, pageRight - last, 1e-2);  // as much room on the left as on the right
}

TEST_F(ShopTest, ARowWiderThanItsPageScrollsSidewaysWithinItsEnds) {
  open(ShopView::kGiftsPage);
  auto* rowView = shop().imgShopGift->getComponent<ShopCardRow>();
  ASSERT_NE(rowView, nullptr);
  // The page narrowed to 554: its row is wider than it.
  auto* pageRect = shop().imgShopGift->getComponent<tx::RectTransform>();
  // The width here is relative to the parent: 854 of screen less 300 leaves 554.
  pageRect->setSizeDelta({-300, pageRect->sizeDelta().y});
  step();
  int shownCards = 0;
  for (int i = 0; i < row(3).transform().childCount(); ++i)
    shownCards += row(3).transform().child(i)->object().activeSelf() ? 1 : 0;
  const float rowWidth = ShopCardRow::RowWidth(shownCards);
  // Guards the premise: if the row fitted the page, it would be centred and there would be nothing
  // to scroll.
  ASSERT_GT(rowWidth, 554);
  const float left = row(3).anchoredPosition().x;
  // A row too wide for its page starts at its left end and is not centred. Positions therefore run
  // from 0 down to the page width less the row width.
  EXPECT_FLOAT_EQ(left, 0);
  tx::Vec2 from = tx::screenCenter(*card("remove.ads").getComponent<tx::RectTransform>());
  tx::EventSystem::get().pointerDown(0, from);
  step();
  // Five moves of 20 to the left with a frame after each make a drag of 100, and the row must
  // follow one to one. Starting on a card also tests that dragging is told apart from tapping.
  for (int i = 1; i <= 5; ++i) {
    tx::EventSystem::get().pointerMove(0, from + tx::Vec2{-20.0f * static_cast<float>(i), 0});
    step();
  }
  tx::EventSystem::get().pointerUp(0, from + tx::Vec2{-100, 0});
  step();
  EXPECT_NEAR(row(3).anchoredPosition().x, -100, 1e-3);
  // From -100 this asks for -600, and the row stops where its right end meets the page's. The 900
  // back the other way stops at 0 in the same manner.
  rowView->Scroll(-500);  // past the end
  EXPECT_NEAR(row(3).anchoredPosition().x, 554 - rowWidth, 1e-3);
  rowView->Scroll(900);
  EXPECT_NEAR(row(3).anchoredPosition().x, 0, 1e-3);
  EXPECT_FALSE(sent("RewardDiamondBuy"));  // a drag over a card does not buy it
}

TEST_F(ShopTest, LeaderboardReportsThePassedLevel) {
  open(ShopView::kCoinsPage);
  // Opened just before the tap, so the message looked for is one logged by the button. The level
  // is asked of the map manager, which keeps the test independent of the saved progress.
  tx::LogCapture log;
  tap(*shop().btnRank);
  EXPECT_TRUE(log.contains("leaderboard requested: level " +
                           std::to_string(MapManager::Instance->PassMaxLevel()) + ", type 1"));
}

}  // namespace
