// Race time texts and the real-time frame step.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Clock.h"
#include "game/common/Help.h"
#include "game/common/TimeWJ.h"
#include "tests/game/ui/UiGameTest.h"

namespace {

// The text is cut, not rounded: 59.999 must not show as 01:00.00. 0.29f is stored as about
// 0.28999999, so simply truncating 100 times its exact value would give 28, not 29. Minutes don't
// roll over into hours, and negative or NaN input reads as zero.
TEST(Help, FormatSecondsCutsToWholeHundredths) {
  struct Case {
    float seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "00:00.00"},         {83.456f, "01:23.45"},    {59.999f, "00:59.99"},
      {600, "10:00.00"},       {0.29f, "00:00.29"},      {61.5f, "01:01.50"},
      {3599.99f, "59:59.99"},  {6000, "100:00.00"},      {-3.2f, "00:00.00"},
      {std::numeric_limits<float>::quiet_NaN(), "00:00.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Help::FormatSeconds(c.seconds), c.text) << c.seconds;
}

// 83.456 s is 1 minute and 23.456 s, so the parts are 1, 23 and 45, the same cut as in the text.
TEST(Help, PartsMatchTheText) {
  EXPECT_EQ(Help::Minutes(83.456f), 1);
  EXPECT_EQ(Help::Seconds(83.456f), 23);
  EXPECT_EQ(Help::Hundredths(83.456f), 45);
  EXPECT_EQ(Help::Minutes(600), 10);
  EXPECT_EQ(Help::Seconds(600), 0);
  EXPECT_EQ(Help::Hundredths(59.999f), 99);
}

class TimeWJTest : public uitest::UiGameTest {};

TEST_F(TimeWJTest, PublishesTheRealFrameStepAlsoAtTimeScaleZero) {
  run(3);  // a while into the run
  auto* t = scene().createObject("Clock")->addComponent<TimeWJ>();
  step();
  EXPECT_LT(TimeWJ::DeltaTime, 2 * uitest::kDt);  // counted from its creation, not from start-up
  // With game time stopped, a step taken from scaled time would be 0; the 0.05 s frame must still
  // come through.
  tx::clock().timeScale = 0;
  tx::engine().frame(0.05f);
  EXPECT_NEAR(TimeWJ::DeltaTime, 0.05f, 1e-5);
  EXPECT_EQ(TimeWJ::RealDeltaTime(), TimeWJ::DeltaTime);
  EXPECT_FLOAT_EQ(t->lastTime, static_cast<float>(tx::clock().realtimeSinceStartup));
}

TEST_F(TimeWJTest, WithoutOneTheRealStepComesFromTheEngine) {
  // DeltaTime is static, so its value outlives the component that wrote it; RealDeltaTime() has to
  // ignore it when no TimeWJ is there.
  TimeWJ::DeltaTime = 99;  // left over from an earlier scene
  tx::engine().frame(0.03f);
  EXPECT_FLOAT_EQ(TimeWJ::RealDeltaTime(), 0.03f);
}

}  // namespace
