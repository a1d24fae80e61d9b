// The daily sign-in on the menu scene, over the game's own tables; the calendar clock is set by each test.
#include "tests/game/screens/shop_fixture.h"

namespace {

using shoptest::MenuScreensTest;
using tx::DateTime;

class SignTest : public MenuScreensTest {
 protected:
  DateTime startDate() const override { return {2027, 1, 5, 12, 0, 0}; }

  // A new start of the game on `date`: the main menu initialises the sign-in again.
  void startOn(const DateTime& date) {
    tx::WallClock::set(date);
    restart();
  }
  void open() {
    sign().ShowSign();
    step();
  }
  static bool buttonShown() { return shown(sign().btnSign.get()); }
  static bool taken(int day) { return shown(sign().Geteds[static_cast<size_t>(day)].get()); }
  static bool locked(int day) { return shown(sign().Locked[static_cast<size_t>(day)].get()); }
  // Signs on `date` through the panel's button, after a start of the game on that date.
  void signOn(const DateTime& date) {
    startOn(date);
    open();
    ASSERT_TRUE(buttonShown()) << tx::formatDateTime(date);
    tap(*sign().btnSign);
  }
};

TEST_F(SignTest, AFreshInstallGivesFiveNitroClosesAndThenShowsTheDayTaken) {
  EXPECT_EQ(sign().SignNum(), 0);
  EXPECT_EQ(sign().LastSign(), Sign::kFirstLastSign);
  EXPECT_TRUE(sign().canSign);
  open();
  EXPECT_TRUE(shown(sign().panel.get()));
  EXPECT_TRUE(buttonShown());
  EXPECT_FALSE(locked(0));
  for (int day = 1; day < 7; ++day) EXPECT_TRUE(locked(day)) << day;
  for (int day = 0; day < 7; ++day) EXPECT_FALSE(taken(day)) << day;

  const int nos = pm().Nos();
  tap(*sign().btnSign);
  EXPECT_EQ(pm().Nos(), nos + 5);
  EXPECT_EQ(notice(), "+ 5 N2O");
  EXPECT_EQ(lastSound(), "reward");
  EXPECT_FALSE(shown(sign().panel.get()));
  EXPECT_FALSE(sign().canSign);
  EXPECT_EQ(prefs().getInt("SIGNNUM"), 1);
  const struct {
    const char* key;
    int value;
  } stored[] = {{"Year_STR", 2027}, {"Month_STR", 1}, {"Day_STR", 5}, {"Hour_STR", 12}, {"Minute_STR", 0}};
  for (const auto& s : stored) EXPECT_EQ(prefs().getInt(s.key, -1), s.value) << s.key;

  // Again the same day: the first slot is taken and there is nothing to sign.
  open();
  run(2.0f);
  EXPECT_TRUE(taken(0));
  EXPECT_TRUE(locked(1));
  EXPECT_FALSE(buttonShown());
  // Also after a new start that day.
  startOn({2027, 1, 5, 20, 30, 0});
  EXPECT_FALSE(sign().canSign);
  open();
  EXPECT_FALSE(buttonShown());
}

TEST_F(SignTest, SigningAt2359AndOpeningAt0001ShowsTheButtonAtOnce) {
  signOn({2027, 1, 5, 23, 59, 0});
  tx::WallClock::set({2027, 1, 6, 0, 1, 0});
  open();
  EXPECT_TRUE(buttonShown());
  EXPECT_FALSE(locked(1));
  // And on a new start at that time.
  startOn({2027, 1, 6, 0, 1, 0});
  EXPECT_TRUE(sign().canSign);
  open();
  EXPECT_TRUE(buttonShown());
}

TEST_F(SignTest, AnOpenPanelOffersTheGiftWhenMidnightPasses) {
  signOn({2027, 1, 5, 23, 59, 57});
  open();
  EXPECT_FALSE(buttonShown());
  EXPECT_TRUE(locked(1));
  run(2.0f);  // 23:59:59
  EXPECT_FALSE(buttonShown());
  run(2.0f);  // 00:00:01
  EXPECT_TRUE(buttonShown());
  EXPECT_FALSE(locked(1));
  EXPECT_TRUE(sign().canSign);
  const int coins = pm().Coins();
  tap(*sign().btnSign);
  EXPECT_EQ(pm().Coins(), coins + 6000);
  EXPECT_EQ(sign().LastSign(), (DateTime{2027, 1, 6, 0, 0, 1}));
}

TEST_F(SignTest, AWeekAwayGivesTheNextGiftNotTheFirst) {
  signOn({2027, 1, 5, 9, 0, 0});
  const int coins = pm().Coins(), nos = pm().Nos();
  signOn({2027, 1, 12, 9, 0, 0});
  EXPECT_EQ(pm().Coins(), coins + 6000);
  EXPECT_EQ(pm().Nos(), nos);
  EXPECT_EQ(notice(), "+ 6000 Coins");
  EXPECT_EQ(sign().SignNum(), 2);
}

TEST_F(SignTest, TheSameDayOfTheNextMonthIsANewDay) {
  signOn({2027, 5, 5, 10, 0, 0});
  startOn({2027, 6, 5, 10, 0, 0});
  EXPECT_TRUE(sign().canSign);
  open();
  EXPECT_TRUE(buttonShown());
}

TEST_F(SignTest, TheGiftsComeInTheirOrderAndTheSeventhUnlocksTheVortexAndRetiresThePanel) {
  const DateTime days[] = {{2027, 1, 5, 8, 0, 0}, {2027, 1, 6, 8, 0, 0}, {2027, 1, 9, 8, 0, 0},
                           {2027, 2, 1, 8, 0, 0}, {2027, 2, 2, 8, 0, 0}, {2027, 2, 3, 23, 0, 0},
                           {2027, 2, 4, 1, 0, 0}};
  const std::string notices[] = {"+ 5 N2O",
                                 "+ 6000 Coins",
                                 "+ 10 Diamonds",
                                 "+ 10 N2O",
                                 "+ 20 Diamond",
                                 "+ 24000 Coins",
                                 *TextLuangerManager::GetStringByTag(TextTag::Log_in_7_days_to_get_Vortex)};
  ASSERT_TRUE(game->cars().cars[6]->Locked());
  for (int i = 0; i < 7; ++i) {
    const int coins = pm().Coins(), nos = pm().Nos(), diamonds = pm().Tickets();
    signOn(days[i]);
    const SignGift& gift = Sign::kGifts[static_cast<size_t>(i)];
    EXPECT_EQ(notice(), notices[i]) << i;
    EXPECT_EQ(pm().Nos() - nos, gift.kind == SignGift::Kind::Nos ? gift.amount : 0) << i;
    EXPECT_EQ(pm().Coins() - coins, gift.kind == SignGift::Kind::Coins ? gift.amount : 0) << i;
    EXPECT_EQ(pm().Tickets() - diamonds, gift.kind == SignGift::Kind::Diamonds ? gift.amount : 0) << i;
  }
  EXPECT_FALSE(game->cars().cars[6]->Locked());
  EXPECT_EQ(prefs().getInt("SIGNNUM"), 7);
  EXPECT_FALSE(sign().canSign);
  // Open again: every day taken, no button, and nothing more to take.
  open();
  for (int day = 0; day < 7; ++day) {
    EXPECT_TRUE(taken(day)) << day;
    EXPECT_FALSE(locked(day)) << day;
  }
  EXPECT_FALSE(buttonShown());
  const int nos = pm().Nos();
  sign().GetArardAndUplastSign();
  EXPECT_EQ(sign().SignNum(), 7);
  EXPECT_EQ(pm().Nos(), nos);

  // Days later, on a new start, the sign-in stays retired and the garage has no sign-in button.
  startOn({2027, 3, 1, 8, 0, 0});
  EXPECT_FALSE(sign().canSign);
  EXPECT_FALSE(garage().btnShowSign->object().activeSelf());
}

TEST_F(SignTest, TheSameDayTest) {
  const struct {
    DateTime last, now;
    bool sameDay;
    int64_t wholeDays;
  } cases[] = {
      {{2027, 1, 5, 10, 0, 0}, {2027, 1, 5, 10, 0, 0}, true, 0},
      {{2027, 1, 5, 0, 0, 0}, {2027, 1, 5, 23, 59, 59}, true, 0},
      {{2027, 1, 5, 23, 59, 0}, {2027, 1, 6, 0, 1, 0}, false, 0},  // a new calendar day in two minutes
      {{2027, 1, 5, 10, 0, 0}, {2027, 1, 6, 10, 0, 0}, false, 1},
      {{2027, 5, 5, 10, 0, 0}, {2027, 6, 5, 10, 0, 0}, false, 31},  // same day of the month
      {{2027, 5, 5, 10, 0, 0}, {2028, 5, 5, 10, 0, 0}, false, 366},
      {{2027, 12, 31, 23, 0, 0}, {2028, 1, 1, 1, 0, 0}, false, 0},
      {{2028, 2, 28, 12, 0, 0}, {2028, 2, 29, 12, 0, 0}, false, 1},
      // A clock put back to an earlier moment of the same date is that day still.
      {{2027, 1, 5, 18, 0, 0}, {2027, 1, 5, 7, 0, 0}, true, 0},
      {{2027, 1, 5, 18, 0, 0}, {2027, 1, 3, 7, 0, 0}, false, -2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign::SameDay(c.last, c.now), c.sameDay)
        << tx::formatDateTime(c.last) << " -> " << tx::formatDateTime(c.now);
    EXPECT_EQ(Sign::WholeDays(c.last, c.now), c.wholeDays)
        << tx::formatDateTime(c.last) << " -> " << tx::formatDateTime(c.now);
  }
}

TEST_F(SignTest, CloseRefreshesTheGarageCountersAndKeysWork) {
  garage().ShowPanel();
  run(1.0f);
  pm().player.SetCoins(4321);
  open();
  press("pause");
  EXPECT_FALSE(shown(sign().panel.get()));
  EXPECT_EQ(text(garage().txtPlayerCoins.get()), "4321");
  open();
  const int nos = pm().Nos();
  press("enter");
  EXPECT_EQ(pm().Nos(), nos + 5);
  EXPECT_FALSE(shown(sign().panel.get()));
}

TEST_F(SignTest, TheDaySlotsTurnInOneAfterAnother) {
  sign().ShowSign();
  auto angle = [](int day) {
    return sign().Geteds[static_cast<size_t>(day)]->transform().parent()->localEulerAngles().y;
  };
  EXPECT_NEAR(angle(0), 270, 1e-3);  // (0, -90, 0) at once
  run(0.25f);
  EXPECT_NEAR(angle(0), 0, 1e-3);
  EXPECT_NEAR(angle(3), 270, 1e-3);
  run(1.3f);
  for (int day = 0; day < 7; ++day) EXPECT_NEAR(std::fmod(angle(day), 360.0f), 0, 1e-2) << day;
}

}  // namespace
