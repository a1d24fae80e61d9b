// Player profile, car roster, map progress and settings, through a real preference file.
#include <gtest/gtest.h>

#include "engine/prefs/PrefStore.h"
#include "game/data/CarManager.h"
#include "game/data/MapManager.h"
#include "game/data/PlayerManager.h"
#include "game/data/SaveStore.h"
#include "game/data/SetManager.h"
#include "tests/support/GameFixture.h"

namespace {

// Exercises the player, car, map, settings and goods code on top of saved preferences, checking
// first-start defaults, the rules for spending and unlocking, and what is kept. Many tests change
// something through a manager, call g.restart() and read it again, so that the second value has to
// come from the preferences and not from live objects. Managers and records are fetched from the
// fixture again after a restart; references taken before it are not reused. The language and goods
// tests also load a scene, because they work with components.
TEST(PlayerProfile, FreshInstallReadsTableDefaultsAndCountsStarts) {
  GameFixture g;
  EXPECT_EQ(g.player().Coins(), 1000);
  EXPECT_EQ(g.player().Tickets(), 20);
  EXPECT_EQ(g.player().Nos(), 3);
  EXPECT_EQ(g.player().StartNum(), 1);
  // A restart counts as another start on the same preferences, so the counter goes from 1 to 2
  // instead of back to the default.
  g.restart();
  EXPECT_EQ(g.player().StartNum(), 2);
  EXPECT_EQ(tx::PrefStore::get().getInt("STR_START"), 2);
}

TEST(PlayerProfile, SpendingChecksTheBalanceFirst) {
  GameFixture g;
  PlayerManager& p = g.player();
  // One coin more than the balance is refused and takes nothing, while the exact balance of 1000
  // is accepted and leaves 0.
  EXPECT_FALSE(p.GetCoins(1001));
  EXPECT_EQ(p.Coins(), 1000);
  EXPECT_TRUE(p.GetCoins(1000));
  EXPECT_EQ(p.Coins(), 0);

  p.AddCoins(100);
  EXPECT_EQ(p.Coins(), 100);
  // The 1000 starting coins do not show here: after 1000 spent and 100 added, the figure is 100.
  EXPECT_EQ(p.Getcoins(), 100);

  p.AddTickets(5);
  EXPECT_EQ(p.UsedDia(), 0);
  // UsedDia() sums the tickets spent. Adding 5 leaves it at 0, spending 5 raises it to 5, and the
  // refused 100 does not count. The balance goes 20 + 5 - 5 = 20, the figure expected after the
  // restart.
  EXPECT_TRUE(p.GetTickets(5));
  EXPECT_EQ(p.UsedDia(), 5);
  EXPECT_FALSE(p.GetTickets(100));
  EXPECT_EQ(p.UsedDia(), 5);

  EXPECT_TRUE(p.GetNos(2));
  EXPECT_EQ(p.UsedNos(), 2);
  // Only 1 of the 3 starting units is left, so a second request for 2 fails without taking that
  // last one.
  EXPECT_FALSE(p.GetNos(2));
  EXPECT_EQ(p.Nos(), 1);

  g.restart();
  EXPECT_EQ(g.player().Coins(), 100);
  EXPECT_EQ(g.player().Getcoins(), 100);
  EXPECT_EQ(g.player().Tickets(), 20);
  EXPECT_EQ(g.player().UsedDia(), 5);
  EXPECT_EQ(g.player().Nos(), 1);
}

TEST(PlayerProfile, BoughtGoodsAndFlagsSurviveARestart) {
  GameFixture g;
  g.player().SetGoodHave(7);
  g.player().SetGuideEd(true);
  g.player().SetRemoveAds(true);
  g.restart();
  EXPECT_TRUE(g.player().CheckForHave(7));
  EXPECT_FALSE(g.player().CheckForHave(6));
  EXPECT_TRUE(g.player().GuideEd());
  EXPECT_TRUE(g.player().RemoveAds());
  EXPECT_FALSE(g.player().Frist_three_star());
}

TEST(CarRoster, FreshInstallOwnsCarZeroOnly) {
  GameFixture g;
  CarManager& cm = g.cars();
  ASSERT_EQ(cm.cars.size(), 6u);
  EXPECT_FALSE(cm.cars[0]->Locked());
  for (size_t i = 1; i < cm.cars.size(); ++i) EXPECT_TRUE(cm.cars[i]->Locked()) << i;
  // currentCar is a plain pointer to an element owned by cars, so it is valid only as long as that
  // list keeps the car.
  EXPECT_EQ(cm.currentCar, cm.cars[0].get());
  EXPECT_EQ(cm.cars[0]->carname, "Fixture0");
  for (bool locked : cm.cars[0]->colorLockeds) EXPECT_TRUE(locked);
  EXPECT_EQ(cm.cars[0]->SpeedLevel(), 0);
  // The factory colour comes from the template's body material and is recorded once.
  EXPECT_FLOAT_EQ(cm.cars[3]->initColor.r, 0.3f);
  // The key ends in the car's id. Car 3 is still locked here, so recording the colour does not
  // depend on owning the car.
  EXPECT_TRUE(SaveStore::GetBool("STR_FRIST_SET_COLOR3"));
}

TEST(CarRoster, HighestOwnedCarIsCurrentAfterRestart) {
  GameFixture g;
  g.cars().UnLockedOneCar(3);
  g.cars().UnLockedOneCar(5);
  g.restart();
  // Cars 0, 3 and 5 are owned and 1, 2 and 4 are not, so gaps in ownership must not end the search
  // early.
  EXPECT_EQ(g.cars().currentCar->ID(), 5);
}

TEST(CarRoster, StepsClampAtTheHighestStep) {
  GameFixture g;
  Car& car = *g.cars().cars[0];
  ASSERT_EQ(car.Level(), 4);
  // Step 4 is the last, so from here the Next getters for speed answer for step 4 itself rather
  // than a step 5 that does not exist. That is why NextMaxSpeed() and MaxSpeed() agree.
  car.SetSpeedLevel(4);
  EXPECT_TRUE(car.SpeedMax());
  EXPECT_EQ(car.NextSpeedPrice(), 500);   // the step-4 price
  EXPECT_FLOAT_EQ(car.NextMaxSpeed(), 190.0f);
  EXPECT_FLOAT_EQ(car.MaxSpeed(), 190.0f);
  EXPECT_FALSE(car.NextSpeedCoinOrDiamond());  // step 4 is priced in diamonds
  // Each part has its own step: with speed at its limit, the brake can still rise and its Next
  // getters look ahead.
  EXPECT_FALSE(car.BrakeMax());
  EXPECT_EQ(car.NextBrakePrice(), 240);
  EXPECT_TRUE(car.NextBrakeCoinsOrDiamond());
  EXPECT_EQ(car.NextFuelPrice(), 100);  // 100.9 truncated
}

TEST(CarRoster, EachStepPersistsUnderItsOwnKey) {
  GameFixture g;
  g.cars().cars[1]->SetBrakeLevel(2);
  g.cars().cars[1]->SetFuelLevel(1);
  g.restart();
  // Written after a reload, so this has to replace the saved 2 without touching the fuel step
  // saved in the earlier session.
  g.cars().cars[1]->SetBrakeLevel(3);
  g.restart();
  EXPECT_EQ(g.cars().cars[1]->BrakeLevel(), 3);
  EXPECT_EQ(g.cars().cars[1]->FuelLevel(), 1);
  EXPECT_EQ(g.cars().cars[1]->SpeedLevel(), 0);
}

TEST(CarRoster, BrowsingWrapsBothWays) {
  GameFixture g;
  CarManager& cm = g.cars();
  cm.currentCar = cm.cars.back().get();
  EXPECT_EQ(cm.GetNextCar()->ID(), 0);
  // GetNextCar() moved currentCar from 5 to 0, so stepping back wraps to 5. Had it only peeked,
  // the answer would be 4.
  EXPECT_EQ(cm.GetPreCar()->ID(), 5);
  cm.currentCar = nullptr;
  // With no current car there is nothing to step from, and browsing falls back to car 0.
  EXPECT_EQ(cm.GetPreCar()->ID(), 0);
}

TEST(CarRoster, PaintColoursAreSharedByEveryCar) {
  GameFixture g;
  // Unlocked through car 2 alone, yet the loop below finds it open on all cars: the saved lock
  // goes by colour index, not by car.
  g.cars().cars[2]->UnColorLocked(3);
  g.restart();
  for (auto& car : g.cars().cars) {
    EXPECT_FALSE(car->colorLockeds[3]);
    EXPECT_TRUE(car->colorLockeds[2]);
  }
}

TEST(CarRoster, CountsOwnedCarsOfAClass) {
  GameFixture g;
  EXPECT_EQ(g.cars().GetCarNumByCarlevel(CarLevel::SS), 0);
  g.cars().UnLockedOneCar(3);
  EXPECT_EQ(g.cars().GetCarNumByCarlevel(CarLevel::SS), 1);
  // This one is car 0, owned from the start. The other owned car, 3, is the SS one counted above.
  EXPECT_EQ(g.cars().GetCarNumByCarlevel(CarLevel::C), 1);
}

TEST(MapProgress, FreshInstallUnlocksTheFirstMapOnly) {
  GameFixture g;
  MapManager& mm = g.maps();
  ASSERT_EQ(mm.mapList.size(), 6u);
  ASSERT_EQ(mm.Episodes.size(), 2u);
  EXPECT_FALSE(mm.Episodes[0]->EpisodeLocked());
  EXPECT_TRUE(mm.Episodes[1]->EpisodeLocked());
  EXPECT_FALSE(mm.mapList[0]->Locked());
  for (size_t i = 1; i < mm.mapList.size(); ++i) EXPECT_TRUE(mm.mapList[i]->Locked()) << i;
  EXPECT_EQ(mm.currentMap, mm.mapList[0].get());
  // Each episode here has three maps with the exam last: maps 0 to 2 with exam 2, then maps 3 to 5
  // with exam 5.
  EXPECT_EQ(mm.Episodes[0]->ExamMap(), mm.mapList[2].get());
  ASSERT_EQ(mm.mapList[0]->aiCars.size(), 2u);  // opponents 0 and 2
  EXPECT_EQ(mm.mapList[0]->aiCars[1].carname, "AI_Fixture2");
}

TEST(MapProgress, WinningRegularMapsUnlocksOnwardButNeverTheExam) {
  GameFixture g;
  MapManager& mm = g.maps();
  // Works from currentMap and moves it to the map it opens, so repeated calls play through the
  // maps in order.
  mm.UnLockedNextEpisodeOrNextMap();  // map 0 won
  EXPECT_FALSE(mm.mapList[1]->Locked());
  EXPECT_EQ(mm.currentMap->Id(), 1);
  mm.UnLockedNextEpisodeOrNextMap();  // map 1, the last before the exam
  EXPECT_FALSE(mm.Episodes[1]->EpisodeLocked());
  EXPECT_FALSE(mm.mapList[3]->Locked());
  EXPECT_TRUE(mm.mapList[2]->Locked());
  EXPECT_EQ(mm.currentMap->Id(), 3);
  EXPECT_EQ(mm.PassMaxLevel(), 3);

  mm.UnLockedNextEpisodeOrNextMap();  // map 3
  // Nothing follows map 4 but exam 5, which winning does not open, so currentMap stays where it
  // is.
  mm.UnLockedNextEpisodeOrNextMap();  // map 4: last regular map of the last episode
  EXPECT_EQ(mm.currentMap->Id(), 4);
  EXPECT_TRUE(mm.mapList[5]->Locked());
  g.restart();
  EXPECT_EQ(g.maps().currentMap->Id(), 4);
}

TEST(MapProgress, PassingAnExamUnlocksItsWholeEpisode) {
  GameFixture g;
  MapManager& mm = g.maps();
  mm.UnLockedEpisode(0);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(mm.mapList[static_cast<size_t>(i)]->Locked());
  EXPECT_EQ(mm.currentMap->Id(), 0);
  // Maps 0, 1 and 2 are all open now, but 2 is the exam. That leaves two regular maps, just as 0,
  // 1 and 3 gave 3 in the test above.
  EXPECT_EQ(mm.PassMaxLevel(), 2);  // exams never count
}

TEST(MapProgress, StarsOnlyRiseAndTimesOnlyFall) {
  GameFixture g;
  Map& m = *g.maps().mapList[0];
  EXPECT_FALSE(m.played);
  m.SetBestTime(80.0f);  // the first time is always stored
  m.SetStarNum(3);
  // Lower than the stored 3, so it is ignored, as is the slower 95.0 after 80.0. The 75.5 is
  // faster and replaces the 80.0.
  m.SetStarNum(2);
  m.SetBestTime(95.0f);
  m.SetBestTime(75.5f);
  g.restart();
  Map& again = *g.maps().mapList[0];
  EXPECT_EQ(again.StarNum(), 3);
  EXPECT_FLOAT_EQ(again.BestTime(), 75.5f);
  EXPECT_TRUE(again.played);
  EXPECT_EQ(g.maps().OneMapThreeStar(), 1);
  EXPECT_EQ(g.player().Star(), 3);
}

TEST(Settings, FreshInstallDefaultsAndRestart) {
  GameFixture g;
  Set& s = g.settings().set;
  EXPECT_FALSE(s.Mute());
  EXPECT_TRUE(s.Blur());
  EXPECT_EQ(s.ControlType(), 0);
  EXPECT_EQ(s.CameraPoint(), 0);
  EXPECT_EQ(s.Language(), 1);
  EXPECT_FLOAT_EQ(s.MusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(s.SoundVolume(), 1.0f);
  // Changes go through the manager, while the defaults above were read from the record it holds.
  g.settings().SetMusicVolume(0.2f);
  g.settings().SetControlType(1);
  g.settings().SetSoundMute(true);
  g.restart();
  EXPECT_FLOAT_EQ(g.settings().MusicVolume(), 0.2f);
  EXPECT_EQ(g.settings().ControlType(), 1);
  EXPECT_TRUE(g.settings().SoundMute());
  // Booleans are saved as text, so this key holds the word "true". Changing the format would make
  // existing preferences unreadable.
  EXPECT_EQ(tx::PrefStore::get().getString("Mute"), "true");
}

}  // namespace

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "game/ui/GoodMono.h"
#include "game/data/TextLuangerManager.h"
#include "game/shell/GameContext.h"

namespace {

TEST(MapProgress, WinningTheExamOnlyWritesItsEpisodeLock) {
  GameFixture g;
  MapManager& mm = g.maps();
  // Episode 0 is open on a fresh install, so it is locked by hand to make the write by the exam
  // win visible.
  mm.Episodes[0]->SetEpisodeLocked(true);
  mm.currentMap = mm.mapList[2].get();  // episode 0's exam
  mm.UnLockedNextEpisodeOrNextMap();
  EXPECT_FALSE(mm.Episodes[0]->EpisodeLocked());
  // Unlike UnLockedEpisode(), an exam win opens no maps: map 1 and the next episode stay locked,
  // and currentMap does not move.
  EXPECT_TRUE(mm.mapList[1]->Locked());
  EXPECT_TRUE(mm.Episodes[1]->EpisodeLocked());
  EXPECT_EQ(mm.currentMap, mm.mapList[2].get());
  // Both position getters must cope with no current map and answer 0.
  mm.currentMap = nullptr;
  EXPECT_EQ(mm.GetCurrentMapInEpisode(), 0);
  EXPECT_EQ(mm.GetCurrentMapInEpisodeIndex(), 0);
}

TEST(MapProgress, EachEpisodeRemembersItsLastReachedRegularMap) {
  GameFixture g;
  g.maps().UnLockedEpisode(1);  // every map of episode 1, exam included
  g.restart();
  // An index within the episode, not a map id: map 4 is the second map of episode 1, hence 1.
  // Counting the exam would give 2.
  EXPECT_EQ(g.maps().Episodes[1]->currentMapIndexIn, 1);  // the exam never counts
  EXPECT_EQ(g.maps().Episodes[0]->currentMapIndexIn, 0);
}

TEST(Settings, LanguageChangeIsSavedAndRetextsAtOnce) {
  GameFixture g;
  tx::engine().registerScene("S", [](tx::Scene&) {});
  tx::engine().loadScene("S");
  tx::engine().frame(0.02f);
  // The fresh-install setting is 1, which is Chinese, so English is loaded explicitly to make the
  // change below visible in the label.
  TextLuangerManager::InitDicByLuange(LanguageType::English);
  tx::SceneObject* o = tx::engine().activeScene()->createObject("label");
  auto* text = o->addComponent<tx::Text>();
  o->addComponent<UIWjTextTag>()->textTag = TextTag::Coin;
  tx::engine().frame(0.02f);
  EXPECT_EQ(text->text(), "tag3");
  // The label is checked with no frame in between, so saving the setting must also retext the
  // registered components.
  g.settings().SetLanguage(static_cast<int>(LanguageType::Chinese));
  EXPECT_EQ(text->text(), "标签3");
  g.restart();
  EXPECT_EQ(g.settings().Language(), 1);
}

TEST(Goods, GrantingAddsCurrenciesUnlocksCarsAndMarksTheItem) {
  GameFixture g;
  tx::engine().registerScene("S", [](tx::Scene&) {});
  tx::engine().loadScene("S");
  tx::engine().frame(0.02f);
  auto* pack = tx::engine().activeScene()->createObject("pack")->addComponent<GoodMono>();
  pack->Init(4);  // 3000 coins, 5 nitro, cars 2 and 4
  // Grants everything at once, without waiting for a frame; the checks below read the managers
  // straight after it.
  pack->GetSomething();
  EXPECT_EQ(g.player().Coins(), 1000 + 3000);
  EXPECT_EQ(g.player().Nos(), 3 + 5);
  EXPECT_FALSE(g.cars().cars[2]->Locked());
  EXPECT_FALSE(g.cars().cars[4]->Locked());
  EXPECT_TRUE(g.cars().cars[3]->Locked());
  EXPECT_TRUE(g.player().CheckForHave(4));
  EXPECT_FALSE(g.player().RemoveAds());

  auto* gift = tx::engine().activeScene()->createObject("gift")->addComponent<GoodMono>();
  gift->Init(3);  // super.gift: every car, ads off
  // Cars 0, 2 and 4 are already owned by now, so unlocking a car again has to leave it unlocked.
  gift->GetSomething();
  for (auto& car : g.cars().cars) EXPECT_FALSE(car->Locked());
  EXPECT_TRUE(g.player().RemoveAds());
  auto* coins = tx::engine().activeScene()->createObject("coins")->addComponent<GoodMono>();
  coins->Init(0);  // no ads flag: a purchase never turns them back on
  coins->GetSomething();
  EXPECT_TRUE(g.player().RemoveAds());
}

}  // namespace
