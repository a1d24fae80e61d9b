// The tween service: waits, durations, per-frame extras and the end steps of every operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "game/ui/UIAnimation.h"
#include "tests/game/ui/UiGameTest.h"

namespace {

using uitest::kDt;
using uitest::UiGameTest;

// Runs the tween operations on one widget with an image and one label, reading their state between
// frames. A frame lasts 1/64 second, so a one-second tween from 0 to 64 moves by exactly 1 each
// frame and results can be compared without tolerance. The service runs its operations as engine
// routines; where routineCount is 0, nothing is left running. Each test starts its tweens through
// anim and then steps the engine, since later progress comes only with frames.
class TweenTest : public UiGameTest {
 protected:
  void SetUp() override {
    UiGameTest::SetUp();
    anim = scene().createObject("UIAnimation")->addComponent<UIAnimation>();
    root = canvas();
    rt = widget(*root, "Widget", {300, 200});
    img = rt->object().addComponent<tx::Image>();
    txt = widget(*root, "Label", {300, 300})->object().addComponent<tx::Text>();
    txt->setText("orig");
    step();
  }
  tx::Vec3 pos() const { return rt->transform().localPosition(); }

  UIAnimation* anim = nullptr;
  tx::SceneObject* root = nullptr;
  tx::RectTransform* rt = nullptr;
  tx::Image* img = nullptr;
  tx::Text* txt = nullptr;
};

TEST_F(TweenTest, ServicePublishesItself) { EXPECT_EQ(UIAnimation::Instance.get(), anim); }

// Equal ends must not start a routine at all, so the count is read at once. For a downward range
// the check comes after two seconds: whatever was started has ended, and the text was never
// written.
TEST_F(TweenTest, FontNumStartsNothingForEqualEndsAndNeverCountsDown) {
  anim->TransFontNum(txt, 120, 120, 1, 0);
  EXPECT_EQ(tx::engine().routineCount(), 0u);
  anim->TransFontNum(txt, 500, 300, 1, 0);
  anim->TransFontNum(txt, 500, 300, 1, 0.5f);
  run(2);
  EXPECT_EQ(txt->text(), "orig");
  EXPECT_EQ(tx::engine().routineCount(), 0u);
}

TEST_F(TweenTest, FontNumShowsWholeNumbersCountingUpAndEndsOnTheTarget) {
  anim->TransFontNum(txt, 0, 7, 1, 0);
  std::vector<std::string> shown;
  // Eighty frames are 1.25 seconds, enough for the one-second tween to finish. Only changes of
  // text are kept, so the list shows each number once and would reveal a skipped or repeated one.
  for (int i = 0; i < 80; ++i) {
    step();
    if (shown.empty() || shown.back() != txt->text()) shown.push_back(txt->text());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(tx::engine().routineCount(), 0u);
}

// Only TransFontNum skips a zero wait; the others still spend a frame on it.
TEST_F(TweenTest, AZeroWaitIsSkippedOnlyByFontNum) {
  anim->TransFontNum(txt, 0, 64, 1, 0);
  // Twice the range of the number tween, so one frame of progress is 2. After the first frame the
  // scale is still its old 1 and not the start value 0: the zero wait took that frame, and the
  // start is not written ahead of it.
  anim->TransfromScale(rt, {0, 0, 0}, {128, 128, 128}, 1, 0);
  step();
  EXPECT_EQ(txt->text(), "1");
  EXPECT_EQ(rt->transform().localScale(), tx::Vec3(1, 1, 1));  // untouched
  step();
  EXPECT_EQ(txt->text(), "2");
  EXPECT_EQ(rt->transform().localScale(), tx::Vec3(2, 2, 2));  // one frame's progress
}

// With no duration there is no progress to compute, so neither start nor end value is written:
// position, scale, colour, size and text keep what they had. Hiding is a separate end step and
// still happens, both without a wait and after one of 0.1 seconds.
TEST_F(TweenTest, ZeroDurationWritesNothingButTheHidingFormsStillHide) {
  rt->transform().setLocalPosition({5, 5, 0});
  anim->TransfromPosition(rt, {100, 0, 0}, {200, 0, 0}, 0, 0);
  anim->TransfromScale(rt, {3, 3, 3}, {4, 4, 4}, 0, 0);
  anim->TransfromColor(img, tx::Color::black(), tx::Color::red(), 0, 0);
  anim->TransFontSize(txt, 100, 20, 0, true);
  anim->TransFontNum(txt, 0, 9, 0, 0);
  run(0.5f);
  EXPECT_EQ(pos(), tx::Vec3(5, 5, 0));
  EXPECT_EQ(rt->transform().localScale(), tx::Vec3(1, 1, 1));
  EXPECT_EQ(img->color(), tx::Color::white());
  EXPECT_EQ(txt->fontSize(), 14);
  EXPECT_EQ(txt->text(), "orig");
  EXPECT_FALSE(txt->object().activeSelf());

  anim->TransfromPosition(rt, {100, 0, 0}, {200, 0, 0}, 0, 0.1f, true);
  run(0.5f);
  EXPECT_EQ(pos(), tx::Vec3(5, 5, 0));
  EXPECT_FALSE(rt->object().activeSelf());
}

TEST_F(TweenTest, PositionWaitsUntouchedThenStartsAtOneFramesProgressAndEndsExactly) {
  rt->transform().setLocalPosition({5, 5, 0});
  anim->TransfromPosition(rt, {0, 0, 0}, {64, 0, 0}, 1, 0.5f);
  run(0.5f);  // the wait ends in the last of these frames
  EXPECT_EQ(pos(), tx::Vec3(5, 5, 0));
  // The first write already holds one frame of progress, 64 * 1/64 = 1, so the start value itself
  // is never seen.
  step();
  EXPECT_EQ(pos(), tx::Vec3(1, 0, 0));
  run(1);
  EXPECT_EQ(pos(), tx::Vec3(64, 0, 0));
  EXPECT_EQ(tx::engine().routineCount(), 0u);
}

TEST_F(TweenTest, RotationWritesItsStartAtOnceEvenBeforeALongWait) {
  // Unlike position and scale, rotation sets its start value inside the call, so the widget
  // already stands at 90 degrees during the two-second wait.
  anim->TransfromRatote(&rt->transform(), {0, 0, 90}, {0, 0, 180}, 1, 2);
  EXPECT_NEAR(rt->transform().localEulerAngles().z, 90, 1e-3);
  run(1.5f);
  EXPECT_NEAR(rt->transform().localEulerAngles().z, 90, 1e-3);
  // By now 3.5 seconds have passed, more than the two of waiting and one of turning.
  run(2);
  EXPECT_NEAR(rt->transform().localEulerAngles().z, 180, 1e-3);
}

TEST_F(TweenTest, RotationInterpolatesEachAngleWithoutWrapping) {
  // 350 -> 10 goes the long way round through 180, as the angles are written.
  anim->TransfromRatote(&rt->transform(), {0, 0, 350}, {0, 0, 10}, 1, 0);
  step(33);  // the zero wait, then 32 of 64 steps
  // Halfway is 350 - 340 * 32/64 = 180. Turning the short way would pass through 0 instead.
  EXPECT_NEAR(rt->transform().localEulerAngles().z, 180, 1e-2);
}

TEST_F(TweenTest, ColorAndSecondPositionFormShowTheirTargetEachFrameAndEndOnTheEndValue) {
  img->object().setActive(false);
  anim->TransfromColor(img, tx::Color::black(), tx::Color(0.3f, 0.6f, 0.9f, 0.5f), 0.3f, 0);
  // One frame for the zero wait and one for the first write, which also switches the hidden image
  // on.
  step(2);
  EXPECT_TRUE(img->object().activeSelf());
  // Hidden again in the middle of the tween: the next frame must show it, since the target is made
  // active on each write and not only on the first.
  img->object().setActive(false);
  step();
  EXPECT_TRUE(img->object().activeSelf());
  run(0.5f);
  EXPECT_EQ(img->color(), tx::Color(0.3f, 0.6f, 0.9f, 0.5f));

  // The last argument selects the form that hides its target at the end. Until then it keeps
  // showing the target, so after this tween the widget is at its end position but inactive.
  anim->TransfromPosition(rt, {0, 0, 0}, {10, 0, 0}, 0.3f, 0, true);
  step(2);
  rt->object().setActive(false);
  step();
  EXPECT_TRUE(rt->object().activeSelf());
  run(0.5f);
  EXPECT_EQ(pos(), tx::Vec3(10, 0, 0));
  EXPECT_FALSE(rt->object().activeSelf());
}

TEST_F(TweenTest, FontSizeTruncatesAndHidesAtTheEnd) {
  anim->TransFontSize(txt, 100, 20, 0.9f, true);
  // This operation takes no wait argument, yet its first frame brings no progress; two frames give
  // one step of 1/64 second.
  step(2);
  EXPECT_EQ(txt->fontSize(), 98);  // 100 - 80 * (1/64 / 0.9) = 98.6
  EXPECT_TRUE(txt->object().activeSelf());
  run(1);
  EXPECT_EQ(txt->fontSize(), 20);
  EXPECT_FALSE(txt->object().activeSelf());
}

TEST_F(TweenTest, ShowOrHideWaitsItsTime) {
  anim->ShowOrHideGameObject(&img->object(), 0.5f, false);
  // Checked shortly before and shortly after the half second, at 0.45 and 0.55, so the result does
  // not hang on one exact frame.
  run(0.45f);
  EXPECT_TRUE(img->object().activeSelf());
  run(0.1f);
  EXPECT_FALSE(img->object().activeSelf());
}

TEST_F(TweenTest, TweensStandStillWhileTheGameClockIsStopped) {
  anim->TransfromScale(rt, {0, 0, 0}, {1, 1, 1}, 1, 0);
  step(2);
  // Taken after one frame of progress, so the tween is truly under way when the clock stops.
  tx::Vec3 before = rt->transform().localScale();
  tx::clock().timeScale = 0;
  run(2);
  EXPECT_EQ(rt->transform().localScale(), before);
  tx::clock().timeScale = 1;
  // The tween picks up where it stood and needs almost its whole second again, as the stopped
  // frames added nothing.
  run(1.1f);
  EXPECT_EQ(rt->transform().localScale(), tx::Vec3(1, 1, 1));
}

TEST_F(TweenTest, ATargetDestroyedMidTweenEndsItQuietly) {
  anim->TransFontNum(txt, 0, 100, 1, 0);
  anim->TransFontSize(txt, 10, 20, 1, true);
  step(5);
  tx::engine().destroy(&txt->object());
  // Runs past the one-second duration of both tweens, so a write or a final hide aimed at the
  // destroyed label would happen within this time.
  run(1.5f);
  EXPECT_EQ(tx::engine().routineCount(), 0u);
}

TEST_F(TweenTest, TipIsIgnoredWhileShowingAndHidesItsTargetAtTheEnd) {
  anim->tipTime = 0.5f;
  // The curve is 0 at time 0, so a scale above 0 straight after the call means that the first
  // value is taken a little way into the curve.
  anim->anic = tx::AnimationCurve::linear(0, 0, 1, 2);
  tx::RectTransform* other = widget(*root, "Other", {100, 100});
  anim->TipViewAni(rt);
  EXPECT_TRUE(anim->TipShowing());
  tx::Vec3 s = rt->transform().localScale();
  EXPECT_GT(s.x, 0);
  EXPECT_EQ(s.x, s.y);
  EXPECT_EQ(s.z, 0);
  // While a tip is showing, a second call must leave its own target alone: it keeps scale 1 and
  // stays active.
  anim->TipViewAni(other);  // ignored
  run(0.6f);
  EXPECT_FALSE(rt->object().activeSelf());
  EXPECT_FALSE(anim->TipShowing());
  EXPECT_EQ(other->transform().localScale(), tx::Vec3(1, 1, 1));
  EXPECT_TRUE(other->object().activeSelf());

  anim->TipViewAni(other);  // free again
  EXPECT_TRUE(anim->TipShowing());
}

// Switching the service off stops the tip before its own end step. The showing flag must be
// cleared all the same, or each later tip would be ignored as if one were still up.
TEST_F(TweenTest, ATipCutShortByHidingTheServiceDoesNotBlockTheNext) {
  anim->TipViewAni(rt);
  step(2);
  anim->object().setActive(false);
  anim->object().setActive(true);
  EXPECT_FALSE(anim->TipShowing());
}

}  // namespace
