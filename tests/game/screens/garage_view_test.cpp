// The garage: showing, browsing, buying, Back, Go, the side buttons, the counters and the desktop keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/prefs/PrefStore.h"
#include "engine/render/KeyMap.h"
#include "game/screens/MenuView.h"
#include "game/screens/Sign.h"
#include "tests/game/screens/garage_fixture.h"

namespace {

using garagetest::GarageTest;

// No step here calls ShowPanel, so the checks read the state the fixture leaves behind: the garage
// already open on car 0.
TEST_F(GarageTest, ShowPanelShowsTheCurrentCarOnTheStage) {
  const CarsView& v = view();
  EXPECT_TRUE(shown(v.UIGameObject.get()));
  EXPECT_TRUE(orbit().enabled());
  ASSERT_TRUE(v.CurrCarObj());
  EXPECT_EQ(v.CurrCarObj()->transform().parent(), &v.CarPos->transform());
  EXPECT_EQ(v.CurrCarObj()->name, "Fixture0");
  EXPECT_EQ(v.CurrPlayShare()->chechuangMaterial->getTexture("_ReflectionMap"), "sprites/garage/cheku");
  EXPECT_EQ(v.txtCarName->text(), "Fixture0");
  EXPECT_EQ(v.txtPlayerCoins->text(), std::to_string(pm().Coins()));
  EXPECT_FALSE(shown(v.objLock.get()));  // car 0 is owned
  EXPECT_EQ(GameMgr::bp, BackPanel::Normal);
  EXPECT_EQ(SoundManager::Instance->musicSource()->clip->name, "Sound/BGM0");
  // The fallback passed to getInt is 1, so reading 2 proves that showing the garage stored the
  // value; a missing key would come back as 1 and fail.
  EXPECT_EQ(tx::PrefStore::get().getInt("isfristfrist", 1), 2);
}

// Go is allowed here because car 0 is owned; with a locked car the same button refuses and the
// panel stays.
TEST_F(GarageTest, LeavingForTheMapDestroysTheModelAndComingBackRebuildsIt) {
  tap(*view().btnNext);
  EXPECT_FALSE(shown(view().UIGameObject.get()));
  EXPECT_FALSE(view().CurrCarObj());
  EXPECT_FALSE(orbit().enabled());
  EXPECT_EQ(lastSound(), "Sound/click");
  view().ShowPanel();
  step();
  ASSERT_TRUE(view().CurrCarObj());
  // A model that outlived the departure would hang beside the rebuilt one and make this 2.
  EXPECT_EQ(view().CarPos->transform().childCount(), 1);
}

TEST_F(GarageTest, BrowsingWrapsBothWays) {
  struct Case {
    int from;
    bool next;
    int to;
  };
  // IDs run from 0 to 5. The first two cases cross the ends (5 forward gives 0, 0 backward gives
  // 5), and the last two are plain steps in the middle, so a wrap applied too early shows up as
  // well.
  for (const Case c : {Case{5, true, 0}, Case{0, false, 5}, Case{2, true, 3}, Case{3, false, 2}}) {
    showCar(c.from);
    tap(*(c.next ? view().btnNextCar : view().btnPreCar));
    EXPECT_EQ(current().ID(), c.to) << c.from << (c.next ? " next" : " previous");
    EXPECT_EQ(view().txtCarName->text(), "Fixture" + std::to_string(c.to));
    EXPECT_EQ(view().CurrCarObj()->name, "Fixture" + std::to_string(c.to));
    // The roster keeps its own copy of the colour in use, which has to follow the car on the
    // stage, or painting would start from the previous car's colour.
    EXPECT_TRUE(garagetest::sameColour(roster().currentColor, car(c.to).color));
    EXPECT_EQ(lastSound(), "Sound/car");
  }
}

TEST_F(GarageTest, BrowsingIsIgnoredWhileMoveIsNotAllowed) {
  view().moveOK = false;
  // The handler is called directly, so what is tested is its own check of moveOK and not whether
  // the button can be tapped.
  view().OnBtnNextCarClick(true);
  EXPECT_EQ(current().ID(), 0);
}

// The boundary case: a balance equal to the price must be enough, so a comparison that demanded
// more than the price would fail here.
TEST_F(GarageTest, BuyingAtExactlyTheBalanceLeavesNothing) {
  struct Case {
    int car;
    bool coins;
  };
  for (const Case c : {Case{2, true}, Case{1, false}}) {  // 3500 coins; 2500 diamonds
    showCar(c.car);
    ASSERT_TRUE(shown(view().objLock.get()));
    const int price = car(c.car).price;
    // The balance comes from the car's own price, so the purchase lands on exactly 0 even if the
    // price table changes.
    c.coins ? setCoins(price) : setDiamonds(price);
    tap(*view().btnBuyCar);
    EXPECT_EQ(c.coins ? pm().Coins() : pm().Tickets(), 0) << c.car;
    EXPECT_FALSE(car(c.car).Locked());
    EXPECT_FALSE(shown(view().objLock.get()));
    EXPECT_EQ((c.coins ? view().txtPlayerCoins : view().txtPlayerTickets)->text(), "0");
    EXPECT_EQ(notice(), "Fixture" + std::to_string(c.car) + " 解锁!");
    EXPECT_EQ(lastSound(), "Sound/unlock");
    EXPECT_TRUE(sent("OpenUnlock"));
  }
}

TEST_F(GarageTest, BuyingShortOfTheBalanceAsksToOpenTheShopAndSpendsNothing) {
  struct Case {
    int car;
    const char* text;
    const char* shopLine;
  };
  for (const Case c : {Case{2, "不足的金币, 想要购买?", "garage: opening the shop on page 2"},
                       Case{1, "不足的钻石, 想要购买?", "garage: opening the shop on page 0"}}) {
    showCar(c.car);
    // Both balances end one below the price, for example 3499 and 3499 for a car at 3500. Neither
    // currency can pay, so a purchase charged to the wrong one cannot slip through either.
    setCoins(car(c.car).price - 1);
    setDiamonds(car(c.car).price - 1);
    tap(*view().btnBuyCar);
    EXPECT_EQ(dialog(), c.text);
    EXPECT_EQ(lastSound(), "Sound/wrong");
    EXPECT_EQ(pm().Coins(), car(c.car).price - 1);
    EXPECT_EQ(pm().Tickets(), car(c.car).price - 1);
    EXPECT_TRUE(car(c.car).Locked());
    // The capture starts after the dialog is up and is new for each case, so the page line can
    // come only from the tap on the dialog's buy button, not from the case before.
    tx::LogCapture log;
    tap(*MessageWindow::Instance->btnBuy);
    EXPECT_TRUE(log.contains(c.shopLine)) << c.text;
  }
}

TEST_F(GarageTest, TheRatingPromptComesOnceOnTheFirstCarBetterThanClassC) {
  // Both currencies are filled because car 1 is paid for in diamonds and car 2 in coins; the
  // second purchase must succeed for the missing prompt to mean anything.
  setCoins(100000);
  setDiamonds(100000);
  showCar(1);  // class B
  tap(*view().btnBuyCar);
  RatePanel* prompt = view().UIGameObject->getComponentInChildren<RatePanel>();
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->transform().localPosition(), (tx::Vec3{1, 1, 1}));
  // This flag is already set while the prompt is still open, so closing it without rating does not
  // bring it back for car 2.
  EXPECT_TRUE(pm().Frist_unlocked_level_c());
  tap(*prompt->btnCanel);
  // One more frame passes before the prompt is looked for again, so a removal completed during the
  // frame counts as done.
  step();
  EXPECT_FALSE(view().UIGameObject->getComponentInChildren<RatePanel>());
  EXPECT_EQ(lastSound(), "Sound/confirm");

  showCar(2);  // class A: no second prompt
  tap(*view().btnBuyCar);
  EXPECT_FALSE(car(2).Locked());
  EXPECT_FALSE(view().UIGameObject->getComponentInChildren<RatePanel>());
}

TEST_F(GarageTest, RateOnThePromptClosesItAndOpensTheStorePage) {
  // This is exactly the diamond price of car 1, so the purchase goes through and raises the
  // prompt.
  setDiamonds(2500);
  showCar(1);
  tap(*view().btnBuyCar);
  RatePanel* prompt = view().UIGameObject->getComponentInChildren<RatePanel>();
  ASSERT_TRUE(prompt);
  tap(*prompt->btnRate);
  step();
  EXPECT_FALSE(view().UIGameObject->getComponentInChildren<RatePanel>());
  EXPECT_EQ(peer->callsOf("open").size(), 1u);  // the store page, without the store application
}

TEST_F(GarageTest, APurchaseBlinksTheLightTwiceAndEndsDark) {
  setCoins(100000);
  setDiamonds(100000);
  showCar(1);
  // The pointer is taken before the purchase and read for 40 frames after it, so the test relies
  // on buying keeping the same model on the stage.
  tx::SceneObject* light = view().CurrCarObj()->find("Light");
  ASSERT_TRUE(light);
  // Switched on by hand to give a known start that agrees with `last`; the first change recorded
  // is then the light going off.
  light->setActive(true);
  tap(*view().btnBuyCar);
  std::vector<bool> seen;
  bool last = true;
  for (int i = 0; i < 40; ++i) {
    step();
    // Records changes, not frames: the inner assignment updates `last` and stores the new state at
    // once. Frames reading on, off, off, on would leave {false, true}.
    if (light->activeSelf() != last) seen.push_back(last = light->activeSelf());
  }
  // Five changes: off, on, off, on, off. The light comes back twice and the sequence finishes
  // dark.
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false}));

  showCar(2);  // no "Light": bought all the same
  tap(*view().btnBuyCar);
  EXPECT_FALSE(car(2).Locked());
}

// The three parts run in one go and depend on each other: each Back must return to the plain
// garage view, or the next button tap would start from the wrong state.
TEST_F(GarageTest, BackWalksOneStateUp) {
  // Lottery open: closes it and shows the car again.
  tap(*view().btnBonus);
  ASSERT_TRUE(shown(Bonus::Instance->UiGameObject.get()));
  EXPECT_FALSE(shown(view().CarPos.get()));
  // canWander is lowered while a screen covers the car, which keeps the idle fly-around from
  // starting behind it; Back has to raise it again.
  EXPECT_FALSE(drag().canWander);
  tap(*view().btnBack);
  EXPECT_FALSE(shown(Bonus::Instance->UiGameObject.get()));
  EXPECT_TRUE(shown(view().CarPos.get()));
  EXPECT_TRUE(drag().canWander);

  // Upgrade panel open: closes it; the arrows and the free-coins button come back.
  tap(*view().btnUp);
  ASSERT_TRUE(shown(view().imgUp.get()));
  tap(*view().btnBack);
  EXPECT_FALSE(shown(view().imgUp.get()));
  EXPECT_FALSE(shown(view().imgUpGL.get()));
  for (auto* b :
       {view().btnPreCar.get(), view().btnNextCar.get(), view().btnGetFree.get(), view().btnNext.get()})
    EXPECT_TRUE(shown(b)) << b->object().name;
  EXPECT_TRUE(drag().canWander);
  EXPECT_EQ(lastSound(), "Sound/click");

  // Main view: back to the menu (none in this scene), the model goes.
  tap(*view().btnBack);
  EXPECT_FALSE(shown(view().UIGameObject.get()));
  EXPECT_FALSE(view().CurrCarObj());
  // Counts over the whole test: one message for each of the three Back taps, whether the tap
  // closed the lottery, closed the upgrade panel or left the garage.
  int returns = 0;
  for (const auto& m : peer->messages()) returns += m == "ReturnBtn";
  EXPECT_EQ(returns, 3);
}

TEST_F(GarageTest, BackWithAnUnappliedPreviewRestoresTheStoredColour) {
  // A copy, not a reference, so the expected value stays put whatever the preview does to the
  // car's data.
  const tx::Color stored = current().color;
  tap(*view().btnColor);
  ASSERT_TRUE(shown(view().imgColor.get()));
  // The colour must still be locked for the tap below to be a mere preview; an owned one would not
  // exercise the restore.
  ASSERT_TRUE(current().colorLockeds[3]);
  tap(*view().btnColors[3]);
  EXPECT_FALSE(garagetest::sameColour(bodyColour(), stored));
  tap(*view().btnBack);
  // Two places have to return to the stored colour: the body on the stage and the roster's current
  // colour. Restoring one alone would leave them disagreeing.
  EXPECT_TRUE(garagetest::sameColour(bodyColour(), stored));
  EXPECT_TRUE(garagetest::sameColour(roster().currentColor, stored));
  EXPECT_FALSE(shown(view().imgColor.get()));
  EXPECT_TRUE(shown(view().imgCarInfo.get()));
  EXPECT_TRUE(shown(view().btnNext.get()));
  EXPECT_TRUE(drag().canWander);
}

TEST_F(GarageTest, BackDuringTheFlyAroundOnlyEndsIt) {
  // Just past the idle wait, which ends between 7.9 and 8.1 s.
  run(8.1f);
  ASSERT_TRUE(drag().wander);
  EXPECT_FALSE(shown(view().imgCarInfo.get()));
  tap(*view().btnBack);
  EXPECT_FALSE(drag().wander);
  run(0.3f);
  EXPECT_TRUE(shown(view().UIGameObject.get()));
  EXPECT_TRUE(shown(view().imgCarInfo.get()));
  EXPECT_TRUE(view().CurrCarObj());
  // The idle count starts over: the orbit stays for a while before the next fly-around.
  run(7.0f);
  // About 7.3 s have passed since Back (0.3 + 7.0), still short of the wait. Had the idle count
  // carried on from 8.1 s, a new fly-around would be running by now.
  EXPECT_FALSE(drag().wander);
  // The same button leaves the garage this time, because no fly-around is left for it to end.
  tap(*view().btnBack);
  EXPECT_FALSE(shown(view().UIGameObject.get()));
}

TEST_F(GarageTest, TheDockLabelsKeepClearOfTheWindowsBottomEdge) {
  run(1.0f);  // the dock has slid in
  const tx::SceneObject* dock = &view().Bottom->transform().parent()->object();
  const tx::Rect strip = dock->getComponent<tx::RectTransform>()->worldRect();
  // The strip's width stands for 854 canvas units, so 6 units grow with the screen: a strip 1708
  // wide gives a margin of 12.
  const float margin = 6 * strip.width / 854;  // canvas units at the screen's scale
  for (const char* button : {"btnUp", "btnColor", "btnGetFree", "btnBonus"}) {
    const tx::SceneObject* label = view().Bottom->find(std::string(button) + "/Label");
    ASSERT_NE(label, nullptr) << button;
    const tx::Rect r = label->getComponent<tx::RectTransform>()->worldRect();
    EXPECT_GE(r.y, strip.y) << button;
    EXPECT_LE(r.yMax(), strip.yMax()) << button;
    // The strip stands on the window's bottom edge, whichever way the screen's y runs.
    EXPECT_GE(std::min(r.y - strip.y, strip.yMax() - r.yMax()), margin) << button;
  }
}

TEST_F(GarageTest, TheFlyAroundHidesTheSixOverlaysAndATouchBringsThemBack) {
  // Collected once and checked both hidden and shown again, so the overlays must be switched off
  // and on, not destroyed and rebuilt.
  std::vector<tx::SceneObject*> six = {view().CarnameAndrate.get(),  &view().btnShowSign->object(),
                                       view().imgCarInfo.get(),      &view().btnPreCar->object(),
                                       &view().btnNextCar->object(), view().Bottom.get()};
  // The two runs bracket the start: nothing at 7.9 s, flying at 8.1 s.
  run(7.9f);
  EXPECT_FALSE(drag().wander);
  run(0.2f);
  ASSERT_TRUE(drag().wander);
  for (auto* o : six) EXPECT_FALSE(shown(o)) << o->name;
  EXPECT_TRUE(shown(view().btnBack.get()));  // the top bar stays
  tap(drag());
  // Time for the overlays to return after the touch; they are not expected in the very next frame.
  run(0.3f);
  for (auto* o : six) EXPECT_TRUE(shown(o)) << o->name;
}

// Leaving has to undo what the fly-around hid and switched, otherwise the next visit would open
// with the overlays missing.
TEST_F(GarageTest, LeavingDuringTheFlyAroundEndsIt) {
  run(8.1f);
  ASSERT_TRUE(drag().wander);
  view().HidePanel();  // the top bar's shop buttons leave this way
  run(0.3f);
  EXPECT_FALSE(drag().wander);
  EXPECT_FALSE(shown(&attract().object()));
  view().ShowPanel();
  step();
  EXPECT_TRUE(shown(&orbit().object()));
  for (auto* o : {view().CarnameAndrate.get(), &view().btnShowSign->object(), view().Bottom.get()})
    EXPECT_TRUE(shown(o)) << o->name;
}

TEST_F(GarageTest, ShowingAgainKeepsTheMusicPlaying) {
  tx::AudioSource* music = SoundManager::Instance->musicSource();
  ASSERT_TRUE(music->isPlaying());
  // Moves the playing position well past the start, so that a restart by ShowPanel would show as a
  // drop back towards 0.
  run(1.0f);
  const float at = music->time();
  ASSERT_GT(at, 0.5f);
  view().ShowPanel();
  EXPECT_GE(music->time(), at);
}

TEST_F(GarageTest, GoWithALockedCarRefuses) {
  // Relies on car 3 starting out locked; nothing in this test locks it.
  showCar(3);
  tap(*view().btnNext);
  EXPECT_EQ(notice(), "请先解锁");
  EXPECT_EQ(lastSound(), "Sound/wrong");
  EXPECT_TRUE(shown(view().UIGameObject.get()));
}

TEST_F(GarageTest, TheSignInOpensByItselfFromTheSecondVisitOnly) {
  // A main menu with a sign-in panel that could sign.
  tx::SceneObject* menu = tx::engine().activeScene()->createObject("MenuView");
  auto* sign = menu->addComponent<Sign>();
  sign->canSign = true;
  // Assigned by hand because the garage scene holds no main menu of its own, and the sign-in is
  // reached through this instance.
  PanelBase<MenuView>::Instance = menu->addComponent<MenuView>();
  MenuView::Instance->sign = sign;
  // The fixture's own showing has already moved the value to 2, so it is put back for the next
  // ShowPanel to count as the first visit.
  tx::PrefStore::get().setInt("isfristfrist", 1);  // never visited

  tx::LogCapture log;
  view().ShowPanel();
  // Must be checked before the second ShowPanel: the capture covers both visits and would contain
  // the line from then on.
  EXPECT_FALSE(log.contains("garage: the daily sign-in opens by itself"));
  EXPECT_EQ(tx::PrefStore::get().getInt("isfristfrist", 1), 2);
  view().ShowPanel();
  EXPECT_TRUE(log.contains("garage: the daily sign-in opens by itself"));
}

TEST_F(GarageTest, SideButtonsReportAndOpenTheirScreens) {
  tx::LogCapture log;
  tap(*view().btnGetCoins);
  tap(*view().btnGetDiamond);
  tap(*view().btnGetNos);
  EXPECT_TRUE(log.contains("garage: opening the shop on page 2"));
  EXPECT_TRUE(log.contains("garage: opening the shop on page 0"));
  EXPECT_TRUE(log.contains("garage: opening the shop on page 3"));

  tap(*view().btnSet);
  EXPECT_TRUE(sent("OpenSetting"));
  EXPECT_FALSE(drag().canWander);
  tap(*view().btnShowSign);
  EXPECT_TRUE(sent("ClickShowSignClick"));
  // Three different numbers, so two counters swapped in the request would be noticed.
  pm().player.SetUsednos(7);
  pm().player.SetGetcoins(300);
  pm().player.SetUseddia(20);
  // With car 3 owned and car 4 locked, the last number of the request comes to 1.
  car(3).SetLocked(false);
  car(4).SetLocked(true);
  tap(*view().btnLevel);
  EXPECT_TRUE(sent("ClickLevelBtn"));
  // Open maps, nitro used, coins earned, diamonds used, owned cars of class SS.
  EXPECT_TRUE(log.contains("achievements requested: 1 7 300 20 1"));
}

TEST_F(GarageTest, FreeCoinsRefreshTheGarageCounter) {
  setCoins(5);
  tap(*view().btnGetFree);
  EXPECT_EQ(GameMgr::gt, AdGetType::FreeCoins);
  EXPECT_FALSE(drag().canWander);
  ASSERT_TRUE(sent("RewardFreeCoins"));
  // The reward is paid on the platform's reply, not on the tap: the message arrives under this
  // object and method name, and 5 + 10000 gives 10005.
  peer->reply(ReciveAndroidMsgUtil::ObjectName, ReciveAndroidMsgUtil::MethodName, "RewardFreeCoins");
  step();
  EXPECT_EQ(pm().Coins(), 10005);
  EXPECT_EQ(view().txtPlayerCoins->text(), "10005");
}

TEST_F(GarageTest, FreeNitroRefreshesTheGarageNitroCounter) {
  // Selects the reward by hand, without tapping anything. AddCoins then pays out by this value,
  // which is why a call with 0 adds three nitro.
  GameMgr::gt = AdGetType::FreeNos;
  const int before = pm().Nos();
  GameInterface::gameInterface->AddCoins(0);
  EXPECT_EQ(view().txtPlayerNos->text(), std::to_string(before + 3));
}

TEST_F(GarageTest, CountersCountUpAfterTheirWait) {
  // The label is first brought to 0, then the balance changes without a refresh, so the count has
  // an old number to start from.
  setCoins(0);
  view().UpdateCoins();
  setCoins(640);
  // The argument is the wait in seconds. At 0.9 s the label still reads 0, at 1.5 s it is on its
  // way, and at 2.1 s it has arrived at 640.
  view().UpdateCoinsWithAni(1);
  run(0.9f);
  EXPECT_EQ(view().txtPlayerCoins->text(), "0");
  run(0.6f);
  const int mid = std::stoi(view().txtPlayerCoins->text());
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 640);
  run(0.6f);
  EXPECT_EQ(view().txtPlayerCoins->text(), "640");
}

TEST_F(GarageTest, KeysBrowseGoAndGoBack) {
  press(tx::keys::Right);
  EXPECT_EQ(current().ID(), 1);
  press(tx::keys::Left);
  // Two steps left from car 1: first to 0, then round the end to 5.
  press(tx::keys::Left);
  EXPECT_EQ(current().ID(), 5);
  // Go refuses a locked car, so the test returns to the owned one before pressing the key.
  showCar(0);
  press(CarsView::kGoKey);
  EXPECT_FALSE(shown(view().UIGameObject.get()));  // on to the level map

  view().ShowPanel();
  step();
  tap(*view().btnUp);
  press(tx::keys::Pause);  // Escape: closes the upgrade panel, as Back does
  EXPECT_FALSE(shown(view().imgUp.get()));
  press(tx::keys::Back);
  EXPECT_FALSE(shown(view().UIGameObject.get()));
}

TEST_F(GarageTest, KeysWaitWhileADialogIsOpen) {
  // Car 2 costs coins, so an empty coin balance is what brings up the dialog.
  showCar(2);
  setCoins(0);
  tap(*view().btnBuyCar);
  ASSERT_FALSE(dialog().empty());
  press(tx::keys::Right);
  press(tx::keys::Back);
  // Neither key got through: Right would have moved on to car 3, and Back would have closed the
  // garage.
  EXPECT_EQ(current().ID(), 2);
  EXPECT_TRUE(shown(view().UIGameObject.get()));
}

TEST_F(GarageTest, AKeyDuringTheFlyAroundOnlyEndsIt) {
  run(8.1f);
  ASSERT_TRUE(drag().wander);
  // The key is used up by ending the fly-around; passed on to browsing as well, it would have
  // brought car 1.
  press(tx::keys::Right);
  EXPECT_FALSE(drag().wander);
  EXPECT_EQ(current().ID(), 0);
}

}  // namespace
