// The device's calendar clock: dates and their arithmetic, the text form, and a set moment that runs on
// with the engine's real time.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/WallClock.h"

namespace {

using tx::DateTime;

TEST(DateTime, SecondsCountFromTheStartOf1970AndBack) {
  const struct {
    DateTime t;
    int64_t seconds;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1969, 12, 31, 23, 59, 59}, -1},
      {{2000, 3, 1, 0, 0, 0}, 951868800},  // after a leap day of a century divisible by 400
      {{2027, 1, 5, 23, 59, 58}, 1799193598},
      {{2018, 4, 16, 10, 30, 5}, 1523874605},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tx::toSeconds(c.t), c.seconds) << tx::formatDateTime(c.t);
    // The way back must round down for moments before 1970: -1 is 23:59:59 of the previous day,
    // while division that rounds towards zero would give day 0 and a negative time.
    EXPECT_EQ(tx::fromSeconds(c.seconds), c.t) << c.seconds;
  }
  // A year of days, leap day included, lands on the same date.
  EXPECT_EQ(tx::fromSeconds(tx::toSeconds({2028, 1, 31, 12, 0, 0}) + 31 * 86400),
            (DateTime{2028, 3, 2, 12, 0, 0}));
}

TEST(DateTime, ReadsDatesAndDateTimesOverTheWholeText) {
  // Parts of the time that are left out read as zero.
  EXPECT_EQ(tx::parseDateTime("2027-01-05"), (DateTime{2027, 1, 5, 0, 0, 0}));
  EXPECT_EQ(tx::parseDateTime("2027-01-05T23:59"), (DateTime{2027, 1, 5, 23, 59, 0}));
  EXPECT_EQ(tx::parseDateTime("2027-01-05T23:59:07"), (DateTime{2027, 1, 5, 23, 59, 7}));
  EXPECT_EQ(tx::parseDateTime("2028-02-29"), (DateTime{2028, 2, 29, 0, 0, 0}));
  for (const char* bad : {"", "2027-1-5", "2027-01-05 ", " 2027-01-05", "2027-01-05T", "2027-01-05 23:59:00",
                          "2027-01-05T23:59:00Z", "2027-01-05T24:00:00", "2027-01-05T23:60", "2027-13-01",
                          "2027-00-10", "2027-02-29", "2027-04-31", "0000-01-01", "2027/01/05", "+027-01-05",
                          "2027-01-0x", "2027-01-05T23:59:5"})
    EXPECT_FALSE(tx::parseDateTime(bad)) << "'" << bad << "'";
  EXPECT_EQ(tx::formatDateTime({2027, 1, 5, 9, 3, 0}), "2027-01-05T09:03:00");
}

class WallClockTest : public ::testing::Test {
 protected:
  void SetUp() override { tx::Engine::reset(); }
  // The moment is set through static calls and not on an object of the test, so it has to be given
  // back here or it could reach the next test.
  void TearDown() override {
    tx::WallClock::useDevice();
    tx::Engine::reset();
  }
};

TEST_F(WallClockTest, ASetMomentRunsOnWithRealTimeInWholeSeconds) {
  tx::WallClock::set({2027, 1, 5, 23, 59, 58});
  EXPECT_TRUE(tx::WallClock::isSet());
  EXPECT_EQ(tx::WallClock::now(), (DateTime{2027, 1, 5, 23, 59, 58}));
  tx::clock().timeScale = 0;  // paused game time: the calendar still runs
  // 90 frames of 1/60 s make 1.5 s: 58 + 1.5 is 59.5, shown as 59 because fractions are cut off.
  for (int i = 0; i < 90; ++i) tx::engine().frame(1.0f / 60.0f);
  EXPECT_EQ(tx::WallClock::now(), (DateTime{2027, 1, 5, 23, 59, 59}));
  // Now 3 s in all: the half second hidden before still counts, so 58 + 3 passes midnight to
  // 00:00:01 of the next day.
  for (int i = 0; i < 90; ++i) tx::engine().frame(1.0f / 60.0f);
  EXPECT_EQ(tx::WallClock::now(), (DateTime{2027, 1, 6, 0, 0, 1}));
}

TEST_F(WallClockTest, WithoutASetMomentItIsTheDevicesValidDate) {
  tx::WallClock::set({2027, 1, 5, 0, 0, 0});
  tx::WallClock::useDevice();
  EXPECT_FALSE(tx::WallClock::isSet());
  const DateTime now = tx::WallClock::now();
  EXPECT_TRUE(tx::isValid(now)) << tx::formatDateTime(now);
  // 1970 would also be a valid date; the lower bound rules out a clock that was never read.
  EXPECT_GE(now.year, 2024);
}

}  // namespace
