/*
 * Feeds the engine frames of chosen lengths and checks what the clock reports: physics steps,
 * scaled time, real time and the frame count. The same suite checks that random draws repeat for a
 * seed and stay in range, and that log captures nest. Only the clock tests use the engine fixture.
 */
#include <cmath>
#include <limits>

#include "engine/core/Random.h"
#include "tests/engine/core/CoreTestSupport.h"

using namespace coretest;

namespace {

class ClockTest : public CoreTest {
 protected:
  // Physics steps run in each of `n` frames of `dt`.
  std::vector<int> stepsPerFrame(int n, float dt) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
      // The counter runs on across frames, so the difference gives this frame's steps whatever ran
      // before.
      uint64_t before = eng().clock().physicsStepCount;
      frame(dt);
      out.push_back(static_cast<int>(eng().clock().physicsStepCount - before));
    }
    return out;
  }
};

TEST_F(ClockTest, PhysicsStepsPerFrameFollowTheScaledTime) {
  struct Case {
    float timeScale;
    int frames;
    int steps;
    double scaledTime;
  };
  // At scale 1, 60 frames of 1/60 s make 1 s, which holds 50 steps of 0.02 s. Scale 2 covers the
  // same second in 30 frames.
  const Case cases[] = {
      {1.0f, 60, 50, 1.0},   // 60 fps: five steps in every six frames
      {0.5f, 120, 50, 1.0},  // half speed: a step every 2.4 frames
      {2.0f, 30, 50, 1.0},
      {0.0f, 60, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeScale);
    // Each case needs a fresh engine, or the totals of the case before would be added to its own.
    tx::Engine::reset();
    eng().clock().timeScale = c.timeScale;
    std::vector<int> steps = stepsPerFrame(c.frames, 1.0f / 60.0f);
    int total = 0;
    for (int s : steps) total += s;
    EXPECT_EQ(total, c.steps);
    EXPECT_NEAR(eng().clock().time, c.scaledTime, 1e-4);
    EXPECT_NEAR(eng().clock().realtimeSinceStartup, c.frames / 60.0, 1e-4);
    EXPECT_EQ(eng().clock().frameCount, static_cast<uint64_t>(c.frames));
    if (c.timeScale == 1.0f) {
      // The first frame gathers 0.0167 s, short of a step. The second reaches 0.0333 s, runs one
      // step and carries 0.0133 s over, and the sixth uses up the remainder.
      EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 6), (std::vector<int>{0, 1, 1, 1, 1, 1}));
    }
  }
}

TEST_F(ClockTest, DeltasInsideAndOutsideThePhysicsStep) {
  // Starting at -1 shows whether a hook ran at all, since no expected delta is negative.
  float inStep = -1, inFrame = -1, realInFrame = -1;
  bool flaggedInStep = false;
  loadNow("S", [&](tx::Scene& s) {
    Probe* p = s.createObject("O")->addComponent<Probe>();
    p->atPhysicsStep = [&](Probe&) {
      inStep = tx::clock().deltaTime;
      flaggedInStep = tx::clock().inPhysicsStep;
    };
    p->atFrame = [&](Probe&) {
      inFrame = tx::clock().deltaTime;
      realInFrame = tx::clock().unscaledDeltaTime;
    };
  });
  eng().clock().timeScale = 0.5f;
  // Half of 0.05 s is 0.025 s, enough for one step. The step sees the fixed 0.02 s, while onFrame
  // sees the scaled 0.025 s.
  frame(0.05f);
  EXPECT_FLOAT_EQ(inStep, 0.02f);
  EXPECT_TRUE(flaggedInStep);
  EXPECT_FALSE(tx::clock().inPhysicsStep);
  EXPECT_FLOAT_EQ(inFrame, 0.025f);
  EXPECT_FLOAT_EQ(realInFrame, 0.05f);
}

TEST_F(ClockTest, BadDeltasCountAsZeroAndALongFrameRunsAtMostEightSteps) {
  frame(-1.0f);
  frame(std::numeric_limits<float>::quiet_NaN());
  frame(std::numeric_limits<float>::infinity());
  EXPECT_EQ(eng().clock().time, 0.0);
  EXPECT_EQ(eng().clock().realtimeSinceStartup, 0.0);
  // Rejected deltas add no time, yet their frames are still counted.
  EXPECT_EQ(eng().clock().frameCount, 3u);
  eng().clock().timeScale = -2.0f;
  frame(0.1f);
  EXPECT_EQ(eng().clock().time, 0.0) << "a negative time scale counts as 0";

  eng().clock().timeScale = 1.0f;
  // One second would need 50 steps, but each frame stops at 8.
  EXPECT_EQ(stepsPerFrame(2, 1.0f), (std::vector<int>{8, 8})) << "a stall drops its backlog";
}

TEST(RandomTest, SameSeedSameSequence) {
  auto draw = [] {
    std::vector<float> v;
    for (int i = 0; i < 8; ++i) v.push_back(tx::Random::value());
    for (int i = 0; i < 8; ++i) v.push_back(static_cast<float>(tx::Random::range(0, 100)));
    v.push_back(tx::Random::range(-2.0f, 2.0f));
    return v;
  };
  tx::Random::seed(42);
  auto a = draw();
  tx::Random::seed(42);
  auto b = draw();
  tx::Random::seed(43);
  auto c = draw();
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Reports the seed last set, however many values were drawn since.
  EXPECT_EQ(tx::Random::currentSeed(), 43u);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
  tx::Random::seed(7);
  std::vector<int> seen(5, 0);
  for (int i = 0; i < 2000; ++i) {
    // The integer range leaves out its upper bound, so the results are -2 to 2 and n + 2 indexes
    // the five counters. The asserts come first to keep a stray value from writing outside the
    // vector.
    int n = tx::Random::range(-2, 3);
    ASSERT_GE(n, -2);
    ASSERT_LT(n, 3);
    ++seen[static_cast<size_t>(n + 2)];
    float f = tx::Random::value();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
    float r = tx::Random::range(1.5f, 2.5f);
    ASSERT_GE(r, 1.5f);
    ASSERT_LE(r, 2.5f);
  }
  // An even spread gives 2000 / 5 = 400 hits per value; 300 leaves room for chance.
  for (int count : seen) EXPECT_GT(count, 300);
  EXPECT_EQ(tx::Random::range(5, 5), 5);
  // An empty or reversed range returns its first argument.
  EXPECT_EQ(tx::Random::range(5, 1), 5);
}

TEST(LogTest, CaptureSeesLevelsAndStopsWhenGone) {
  tx::LogCapture outer;
  {
    tx::LogCapture inner;
    tx::Log::info("路径存在错误");
    tx::Log::warning("low fuel");
    tx::Log::error("no engine");
    EXPECT_TRUE(inner.contains("路径存在错误"));
    EXPECT_TRUE(inner.contains(tx::LogLevel::Warning, "fuel"));
    EXPECT_FALSE(inner.contains(tx::LogLevel::Error, "fuel"));
    EXPECT_EQ(inner.count(tx::LogLevel::Error), 1);
    ASSERT_EQ(inner.entries().size(), 3u);
    EXPECT_EQ(inner.entries()[0].text, "路径存在错误") << "texts are logged exactly as written";
  }
  tx::Log::info("after");
  // The outer capture also received the three lines logged while the inner one was active.
  EXPECT_EQ(outer.entries().size(), 4u);
  EXPECT_STREQ(tx::logLevelName(tx::LogLevel::Warning), "warning");
}

}  // namespace
