// The garage's lottery strip.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/screens/garage_fixture.h"

namespace {

using garagetest::GarageTest;

// Plays the lottery strip through its buttons and checks what a run costs, holds back, pays and
// shows. The fixture opens the strip and waits for the start button; a test then sets the
// balances, starts a run by a tap or a free chance, and steps frames until isStart falls. The
// prize is whichever image NearestToMarker() names once the strip has stopped, so the payout is
// compared with tables indexed by image.
Bonus& bonus() { return *Bonus::Instance; }

// True only if each button in btnActives can be pressed; a single held one makes it false.
bool buttonsEnabled() {
  for (auto& b : bonus().btnActives)
    if (!b->interactable()) return false;
  return true;
}

class GarageBonus : public GarageTest {
 protected:
  void SetUp() override {
    GarageTest::SetUp();
    tap(*view().btnBonus);
    run(0.3f);  // the start button shows after 0.2 s
  }
};

TEST_F(GarageBonus, ShowHidesTheBottomBarAndTheStartButtonComesAfterAMoment) {
  // SetUp() has already opened the strip, so it is closed first to watch a fresh opening.
  bonus().Hide();
  EXPECT_TRUE(shown(view().Bottom.get()));
  bonus().Show();
  EXPECT_FALSE(shown(view().Bottom.get()));
  EXPECT_FALSE(shown(bonus().btnStart.get()));
  run(0.25f);
  EXPECT_TRUE(shown(bonus().btnStart.get()));
  EXPECT_TRUE(sent("OpenBouns"));
}

TEST_F(GarageBonus, NineDiamondsAreNotEnough) {
  // One short of the price of 10.
  setDiamonds(9);
  tap(*bonus().btnStart);
  EXPECT_FALSE(bonus().isStart);
  EXPECT_EQ(pm().Tickets(), 9);
  EXPECT_EQ(notice(), TextLuangerManager::TextOrEmpty(TextTag::NOT_Enough_Diamond));
  // Both sides of the comparison above could be empty, one for a missing text and one for no
  // notice, so the text itself is checked too.
  EXPECT_FALSE(notice().empty());
  EXPECT_EQ(lastSound(), "Sound/wrong");
}

TEST_F(GarageBonus, TenDiamondsStartARunAndASecondTapDoesNothing) {
  // Enough for two runs, so a second charge would show as 0 instead of 10.
  setDiamonds(20);
  tap(*bonus().btnStart);
  EXPECT_TRUE(bonus().isStart);
  EXPECT_FALSE(bonus().IsOK());
  EXPECT_EQ(pm().Tickets(), 10);
  EXPECT_EQ(view().txtPlayerTickets->text(), "10");
  EXPECT_EQ(lastSound(), "Sound/lottery");
  EXPECT_FALSE(buttonsEnabled());
  tap(*bonus().btnStart);
  EXPECT_EQ(pm().Tickets(), 10);
  // Back is one of the buttons a run holds: the strip stays open.
  tap(*view().btnBack);
  EXPECT_TRUE(shown(bonus().UiGameObject.get()));
}

TEST_F(GarageBonus, TheRunStopsOnAPrizeAndPaysIt) {
  // Exactly the price: what is left after the run is the prize alone.
  setDiamonds(10);
  setCoins(0);
  view().UpdateCoins();
  // Nitro is not zeroed, so its prize is measured from this count.
  const int nos = pm().Nos();
  tap(*bonus().btnStart);
  int frames = 0;
  // Capped at 576 frames, 9 s, so a run that never ends fails instead of hanging.
  while (bonus().isStart && frames < 64 * 9) {
    step();
    ++frames;
  }
  ASSERT_FALSE(bonus().isStart);
  EXPECT_GE(frames, 64 * 5);
  EXPECT_TRUE(buttonsEnabled());
  const int won = bonus().NearestToMarker();
  ASSERT_GE(won, 0);
  // Each image pays in one of the three tables and has 0 in the other two. Image 4, for example,
  // pays 50 diamonds and shows X50.
  const int coins[8] = {1500, 3000, 6000, 0, 0, 0, 0, 0};
  const int diamonds[8] = {0, 0, 0, 20, 50, 0, 0, 5};
  const int charges[8] = {0, 0, 0, 0, 0, 3, 8, 0};
  const char* texts[8] = {"X1500", "X3000", "X6000", "X20", "X50", "X3", "X8", "X5"};
  EXPECT_EQ(pm().Coins(), coins[won]);
  EXPECT_EQ(pm().Tickets(), diamonds[won]);
  EXPECT_EQ(pm().Nos(), nos + charges[won]);
  EXPECT_EQ(lastSound(), "Sound/lucky");
  MessageWindow& w = *MessageWindow::Instance;
  EXPECT_TRUE(shown(w.Props.get()));
  EXPECT_EQ(w.giftnum->text(), texts[won]);
  tx::SceneObject* picture = bonus().imgBonus[static_cast<size_t>(won)]->object().find("Image");
  EXPECT_EQ(w.gift->sprite(), picture->getComponent<tx::Image>()->sprite());
  // The counters count up to the new balances after a second.
  run(2.1f);
  EXPECT_EQ(view().txtPlayerCoins->text(), std::to_string(pm().Coins()));
  EXPECT_EQ(view().txtPlayerTickets->text(), std::to_string(pm().Tickets()));
  EXPECT_EQ(view().txtPlayerNos->text(), std::to_string(pm().Nos()));
}

TEST_F(GarageBonus, TheStripStaysOneUnbrokenRing) {
  setDiamonds(10);
  tap(*bonus().btnStart);
  const float width = bonus().imgBonus[0]->object().getComponent<tx::RectTransform>()->rect().width;
  for (int f = 0; f < 64 * 8 && bonus().isStart; ++f) {
    step();
    // Each image sits one width right of the one before it, the first after the last (mod the ring).
    for (size_t i = 0; i < 8; ++i) {
      const float x = bonus().imgBonus[i]->transform().localPosition().x;
      const float before = bonus().imgBonus[(i + 7) % 8]->transform().localPosition().x;
      // fmod keeps the sign of its first argument, so 16 widths are added to keep it positive.
      // With image 0 at 0 and image 7 at 7 widths, 0 - 7 + 16 = 9 widths, which leaves 1.
      const float gap = std::fmod(x - before + 16 * width, 8 * width);
      ASSERT_NEAR(gap, width, 0.01f) << "frame " << f << " image " << i;
      ASSERT_GT(x, Bonus::kMinX - width) << "frame " << f;
    }
  }
}

TEST_F(GarageBonus, TheMarkerPicksTheNearestPrizeAndTheEarlierOnATie) {
  auto place = [](int i, float x) {
    tx::Transform& t = bonus().imgBonus[static_cast<size_t>(i)]->transform();
    t.setLocalPosition({x, t.localPosition().y, 0});
  };
  // Spreads the images from 400 to 1800, farther from the marker than the two placed next.
  for (int i = 0; i < 8; ++i) place(i, 400.0f + 200.0f * static_cast<float>(i));
  place(5, 30);
  place(2, -30);
  // 30 and -30 are equally far from the marker at 0, so the lower index wins.
  EXPECT_EQ(bonus().NearestToMarker(), 2);
  place(2, -29);
  EXPECT_EQ(bonus().NearestToMarker(), 2);
  // 10 is now nearer than 29, so the later image wins despite its index.
  place(5, 10);
  EXPECT_EQ(bonus().NearestToMarker(), 5);
}

TEST_F(GarageBonus, AFreeChanceRunsWithoutDiamonds) {
  setDiamonds(0);
  // AddCoins() acts on this kind: with FreeBonus, an amount of 0 still starts a run.
  GameMgr::gt = AdGetType::FreeBonus;
  GameInterface::gameInterface->AddCoins(0);
  EXPECT_EQ(notice(), "Got 1 Free Chance");
  EXPECT_TRUE(bonus().isStart);
  EXPECT_EQ(pm().Tickets(), 0);
  // A second confirmation during the run starts nothing more.
  tx::LogCapture log;
  GameInterface::gameInterface->AddCoins(0);
  EXPECT_TRUE(log.contains("lottery: a run is under way; the new one is not started"));
  for (int f = 0; f < 64 * 9 && bonus().isStart; ++f) step();
  EXPECT_FALSE(bonus().isStart);
}

}  // namespace
