// The self-running animation components.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/core/Screen.h"
#include "game/ui/BonusAni.h"
#include "game/ui/CameraEffects.h"
#include "game/ui/ColorAni.h"
#include "game/ui/CustomAnimation.h"
#include "game/ui/Delay.h"
#include "game/ui/ScaleAni.h"
#include "game/ui/UVAni.h"
#include "tests/game/ui/UiGameTest.h"

namespace {

using uitest::kDt;
using uitest::UiGameTest;

class AniTest : public UiGameTest {};

// One rotation or pulse phase as seen from outside.
struct Phase {
  // Copied from isRotate when the phase opens. A change of that flag is what separates one phase
  // from the next.
  bool rotating;
  float seconds;
  int pulses;      // completed shrinking halves
  float speed;     // rotatespeed during a rotation
};

// Watches the component for 200 s, which is 12800 frames of 1/64 s, and cuts the run into phases.
// Even entries are turns and odd entries are runs of pulses, and the checks below rely on that
// alternation.
TEST_F(AniTest, BonusAniAlternatesTurnsAndPulsesAndReversesEachNewTurn) {
  // A fixed seed makes the random turn lengths and pulse counts the same on every run.
  tx::Random::seed(7);
  auto* bonus = scene().createObject("Bonus")->addComponent<BonusAni>();
  bonus->rotatespeed = 120;
  bonus->rotateTime = 2;
  bonus->scaleTime = 0.25f;
  step();  // onStart

  std::vector<Phase> phases;
  bool lastAdd = bonus->add;
  for (int i = 0; i < static_cast<int>(200 / kDt); ++i) {
    // Read before the step, so the frame's time is credited to the phase in which the frame began.
    bool rotating = bonus->isRotate;
    if (phases.empty() || phases.back().rotating != rotating) phases.push_back({rotating, 0, 0, bonus->rotatespeed});
    step();
    phases.back().seconds += kDt;
    // While pulsing, `add` going from false to true means a shrinking half has just ended, which
    // completes one pulse.
    if (!rotating && lastAdd == false && bonus->add == true) ++phases.back().pulses;
    lastAdd = bonus->add;
  }
  phases.pop_back();  // cut off by the end of the run
  // Six phases guarantee the first turn, the first pulse run and at least two later turns to
  // compare.
  ASSERT_GE(phases.size(), 6u);
  ASSERT_TRUE(phases[0].rotating);
  // The first turn uses the rotateTime set above. Two frames of slack, about 0.03 s, cover the
  // switch between phases.
  EXPECT_NEAR(phases[0].seconds, 2, 2 * kDt);
  EXPECT_EQ(phases[1].pulses, 1);  // the first pulse run is a single pulse
  for (size_t i = 2; i < phases.size(); i += 2) {
    ASSERT_TRUE(phases[i].rotating);
    // Later turns last a whole number of seconds from 5 to 7, so the measured time must lie near
    // an integer.
    float whole = std::round(phases[i].seconds);
    EXPECT_NEAR(phases[i].seconds, whole, 2 * kDt);
    EXPECT_GE(whole, 5);
    EXPECT_LE(whole, 7);
    // Compared with the previous turn, two entries back, because a pulse run lies between them:
    // 120, then -120, then 120.
    EXPECT_EQ(phases[i].speed, -phases[i - 2].speed) << "turn " << i / 2;
    // The last complete phase may be a turn with no finished pulse run after it.
    if (i + 1 < phases.size()) {
      EXPECT_GE(phases[i + 1].pulses, 11);
      EXPECT_LE(phases[i + 1].pulses, 20);
    }
  }
}

TEST_F(AniTest, ColorAniStopLeavesTheImageButWhitensTheText) {
  tx::SceneObject* o = canvas()->createChild("Glow");
  auto* ani = o->addComponent<ColorAni>();
  ani->txt = o->addComponent<tx::Text>();
  ani->img = o->createChild("Img")->addComponent<tx::Image>();
  ani->min = tx::Color(1, 0, 0, 1);
  ani->tomax = tx::Color(0, 0, 1, 1);
  // Ten frames are about 0.16 s, enough to move both targets to a shared colour that is not white.
  step(10);
  tx::Color mid = ani->img->color();
  EXPECT_NE(mid, tx::Color::white());
  EXPECT_EQ(ani->txt->color(), mid);
  // Stopping treats the two targets differently: the text is reset to white while the image keeps
  // the colour it had.
  ani->StartShow(false);
  EXPECT_EQ(ani->txt->color(), tx::Color::white());
  EXPECT_EQ(ani->img->color(), mid);
  step(10);
  EXPECT_EQ(ani->img->color(), mid);  // no longer running
  ani->StartShow(true);
  step();
  EXPECT_NE(ani->img->color(), mid);
}

TEST_F(AniTest, ColorPulsesPingPongBetweenTheirColours) {
  tx::SceneObject* o = canvas()->createChild("Flash");
  auto* ani = o->addComponent<ColorAAni>();
  ani->img = o->addComponent<tx::Image>();
  ani->min = tx::Color(0, 0, 0, 0);
  ani->tomax = tx::Color(0, 0, 0, 1);
  // With zq at 0.5 each direction takes 32 frames. Index 31 is the state after 32 steps, so it
  // holds the peak, 63 holds the low point, and 47, half way down, holds 0.5.
  ani->zq = 0.5f;
  std::vector<float> alpha;
  for (int i = 0; i < 96; ++i) {
    step();
    alpha.push_back(ani->img->color().a);
  }
  EXPECT_FLOAT_EQ(alpha[31], 1.0f);   // up in half a second
  EXPECT_FLOAT_EQ(alpha[63], 0.0f);   // and down again
  EXPECT_FLOAT_EQ(alpha[47], 0.5f);
  // Stopping this one also switches its object off and whitens the image, whereas ColorAni leaves
  // its image alone.
  ani->StartShow(false);
  EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(ani->img->color(), tx::Color::white());
  ani->StartShow(true);
  EXPECT_TRUE(o->activeSelf());
}

TEST_F(AniTest, GiftAniKeepsPulsingWhileTheGameIsPaused) {
  auto* gift = scene().createObject("Gift")->addComponent<GiftAni>();
  gift->min = {1, 1, 1};
  gift->tomax = {2, 2, 2};
  // Scaled time stands still from here, so any growth must come from unscaled time. Sixteen frames
  // are 0.25 s, which brings the scale half way from 1 to 2.
  tx::clock().timeScale = 0;
  step(16);
  EXPECT_FLOAT_EQ(gift->transform().localScale().x, 1.5f);
}

TEST_F(AniTest, DelayHoldsItsObjectBackThenBringsItWithItsChildren) {
  tx::SceneObject* o = scene().createObject("Banner");
  tx::SceneObject* child = o->createChild("Child");
  o->addComponent<Delay>()->delayTime = 0.5f;
  step();
  EXPECT_FALSE(o->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  // Rounds to 29 frames, about 0.453 s, just short of the delay. The next run adds 6 frames and
  // reaches about 0.547 s.
  run(0.45f);
  EXPECT_FALSE(o->activeSelf());
  run(0.1f);
  EXPECT_TRUE(o->activeSelf());
  EXPECT_TRUE(child->activeInHierarchy());
  // One more frame lets the finished timer's own root object leave the scene, so that only the
  // banner is counted.
  step();
  EXPECT_EQ(scene().roots().size(), 1u);  // the timer object is gone
  // Twice the delay: being switched on again must not make the component hide its object a second
  // time.
  run(1);
  EXPECT_TRUE(o->activeSelf());  // once only
}

TEST_F(AniTest, FontAniGrowsToItsOwnScaleInASecondAndStays) {
  auto* o = scene().createObject("Title");
  // Set before the component is added, because the scale the object already has is the one it
  // grows to.
  o->transform().setLocalScale({2, 2, 2});
  o->addComponent<FontAni>();
  step();
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 2 * kDt);
  run(0.5f);
  // The earlier single step counts too: 33 frames of 1/64 s times the scale of 2 give 1.03125.
  EXPECT_NEAR(o->transform().localScale().x, 2 * (0.5f + kDt), 1e-5);
  run(1);
  EXPECT_EQ(o->transform().localScale(), tx::Vec3(2, 2, 2));
}

TEST_F(AniTest, GiftScaleRunsOneSecondOfItsCurveEachTimeItIsEnabled) {
  auto* o = scene().createObject("Pop");
  auto* pop = o->addComponent<GiftScale>();
  // On this line the value equals the time, so the scale reads directly as seconds elapsed.
  pop->ac = tx::AnimationCurve::linear(0, 0, 2, 2);
  run(2);
  float settled = o->transform().localScale().x;
  // The frame that crosses one second is still applied, so the scale settles at 1.015625, although
  // the curve goes on to 2.
  EXPECT_NEAR(settled, 1 + kDt, 1e-5);  // stopped just past one second
  // Switching off and on restarts the curve from zero, so one frame later the scale is 1/64 rather
  // than the settled value.
  o->setActive(false);
  o->setActive(true);
  step();
  EXPECT_FLOAT_EQ(o->transform().localScale().x, kDt);
}

TEST_F(AniTest, MoveAniSlidesAcrossTheScreenAfterItsWait) {
  // Replaces the fixture's 854-wide screen. The slide distance is taken from the screen width when
  // ShowAni runs, so this must come first.
  tx::Screen::get().setSize(1280, 720);
  auto* rt = widget(*canvas(), "Banner", {0, 0});
  auto* move = rt->object().addComponent<MoveAni>();
  move->positionAc = tx::AnimationCurve::linear(0, 1, 1, 0);
  move->aniTime = 1;
  move->waitTime = 0.5f;
  move->ShowAni();
  // ShowAni adds the wait to aniTime itself, 1 + 0.5, so the field then holds the end of the whole
  // run.
  EXPECT_FLOAT_EQ(move->aniTime, 1.5f);
  EXPECT_FLOAT_EQ(move->posx, 1280);
  // A marker position that would be overwritten if the animation wrote anything during its wait.
  rt->transform().setLocalPosition({7, 7, 0});
  run(0.5f);
  EXPECT_EQ(rt->transform().localPosition(), tx::Vec3(7, 7, 0));
  run(0.5f);
  EXPECT_NEAR(rt->transform().localPosition().x, 640, 1e-2);  // half way along the curve, counted from the wait
  run(1);
  EXPECT_NEAR(rt->transform().localPosition().x, 0, 1e-3);
}

TEST_F(AniTest, UVAniScrollsItsOwnCopyOfTheMaterial) {
  auto shared = std::make_shared<tx::Material>("belt");
  auto* a = scene().createObject("BeltA")->addComponent<tx::MeshRenderer>();
  auto* b = scene().createObject("BeltB")->addComponent<tx::MeshRenderer>();
  a->setSharedMaterial(shared);
  b->setSharedMaterial(shared);
  auto* uv = a->object().addComponent<UVAni>();
  uv->uvAnimationRate = {2, 0.5f};
  // Half a second at a rate of (2, 0.5) gives an offset of (1, 0.25).
  step(32);
  EXPECT_EQ(uv->Offset(), tx::Vec2(1, 0.25f));
  EXPECT_EQ(a->sharedMaterial()->getTextureOffset("_MainTex"), tx::Vec2(1, 0.25f));
  // The first renderer now holds its own copy, so the material both began with is untouched and
  // the second belt stays still.
  EXPECT_EQ(shared->getTextureOffset("_MainTex"), tx::Vec2(0, 0));
  EXPECT_EQ(b->sharedMaterial(), shared);
}

TEST_F(AniTest, CameraEffectsHandTheirSettingsToTheirOwnMaterials) {
  tx::SceneObject* cam = scene().createObject("Camera");
  auto* blur = cam->addComponent<RadialBlurEffect2>();
  blur->blurFactor = 0.7f;
  blur->blurCenter = {0.4f, 0.6f};
  blur->SetBlurPassProperties();
  blur->SetBlendPassProperties("blurred");
  tx::Material* m = blur->EffectMaterial();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->shader, "RadialBlur");
  EXPECT_FLOAT_EQ(m->getFloat("_BlurFactor"), 0.7f);
  EXPECT_EQ(m->getColor("_BlurCenter"), tx::Color(0.4f, 0.6f, 0, 0));
  // Never set in this test, so 0.5 is the component's own default.
  EXPECT_FLOAT_EQ(m->getFloat("_LerpFactor"), 0.5f);
  EXPECT_EQ(m->getTexture("_BlurTex"), "blurred");
  // Both sides are divided by 4: 1280 to 320 and 720 to 180.
  EXPECT_EQ(blur->DownSampledWidth(1280), 320);
  EXPECT_EQ(blur->DownSampledHeight(720), 180);

  auto* focus = cam->addComponent<FocusedBlursPE>();
  focus->ApplySettings();
  ASSERT_NE(focus->EffectMaterial(), nullptr);
  EXPECT_FLOAT_EQ(focus->EffectMaterial()->getFloat("_NeighbourPixels"), 10);
  // A cloned camera must build its own material; sharing one would let either camera overwrite the
  // other's settings.
  auto* copy = tx::engine().instantiate(*cam);
  EXPECT_NE(copy->getComponent<FocusedBlursPE>()->EffectMaterial(), focus->EffectMaterial());

  auto* plain = scene().createObject("Plain")->addComponent<RadialBlurEffect2>();
  plain->CurShader.clear();
  EXPECT_EQ(plain->EffectMaterial(), nullptr);  // the image is copied through
}

}  // namespace
