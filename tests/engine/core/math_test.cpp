/*
 * Pins down the conventions of the engine's rotation, curve and scalar maths by comparing results
 * with values worked out by hand. Rotations are judged mostly by what they do to the basis vectors
 * or by the angle between two of them, because different Euler triples can describe the same turn.
 * Curves are read at their keys, between them, outside them and after edits. The tests share no
 * state beyond a tolerance helper.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Vec.h"

namespace {

using tx::AnimationCurve;
using tx::Keyframe;
using tx::Quat;
using tx::Vec3;
using tx::WrapMode;

void expectNear(const Vec3& got, const Vec3& want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

TEST(QuatTest, EulerTurnsZThenXThenY) {
  // Yaw turns forward to the right, pitch turns it down, roll turns right to up.
  expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
  expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3::down());
  expectNear(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up());
  // The order shows when axes are combined: roll first, then pitch, then yaw.
  expectNear(Quat::euler(90, 90, 0) * Vec3::forward(), Vec3::down());
  // Roll takes up to left and yaw then takes left to forward; with yaw first, up would stay put
  // and end as left.
  expectNear(Quat::euler(0, 90, 90) * Vec3::up(), Vec3::forward());
  expectNear(Quat::euler(90, 0, 90) * Vec3::right(), Vec3::forward());
}

TEST(QuatTest, EulerAnglesInvertEuler) {
  // The set holds plain angles, negative ones, pitches at or next to plus and minus 90, and a
  // pitch of 170, which is the same rotation as (10, 180, 180).
  const Vec3 cases[] = {{0, 0, 0},     {30, 45, 60},   {10, 200, 350}, {-30, -45, 10}, {80, 10, 20},
                        {89.5f, 30, 20}, {90, 30, 0},  {-90, 10, 0},   {90, 40, 25},   {0, 359.9f, 0},
                        {170, 0, 0},   {45, 180, 180}};
  for (const Vec3& e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    Quat q = Quat::euler(e);
    Vec3 back = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    EXPECT_LT(Quat::angle(q, Quat::euler(back)), 0.05f) << "the angles give back the same rotation";
    // Near a pitch of 90 yaw and roll turn about the same axis, and beyond it another triple
    // describes the same turn, so there only the rotation is compared and not the single angles.
    bool plainPitch = std::fabs(e.x) < 89.0f;
    if (plainPitch) {
      for (int i = 0; i < 3; ++i) {
        // Brings the input into the range of the result: -30 becomes 330. deltaAngle below then
        // lets 359.999 count as next to 0.
        float want = std::fmod(e[i] + 360.0f, 360.0f);
        EXPECT_NEAR(std::fabs(tx::deltaAngle(back[i], want)), 0.0f, 2e-3f);
      }
    }
  }
}

TEST(QuatTest, LookRotationPointsForwardAndKeepsUpUp) {
  const Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {3, -2, 0.5f}, {0.01f, 0, -1}};
  for (const Vec3& d : dirs) {
    SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
    Quat q = Quat::lookRotation(d);
    expectNear(q * Vec3::forward(), d.normalized());
    Vec3 up = q * Vec3::up();
    EXPECT_GT(up.y, 0.0f);
    EXPECT_NEAR(up.dot(d.normalized()), 0.0f, 1e-4f);
    EXPECT_NEAR((q * Vec3::right()).y, 0.0f, 1e-4f) << "no roll";
  }
  expectNear(Quat::lookRotation({1, 0, 0}).eulerAngles(), {0, 90, 0}, 1e-3f);
  // Straight up or down still gives a proper rotation.
  Quat vertical = Quat::lookRotation(Vec3::up());
  // Here the direction is parallel to world up, so their cross product is zero and gives no right
  // axis to build on.
  expectNear(vertical * Vec3::forward(), Vec3::up());
  EXPECT_FALSE(std::isnan(vertical.w));
  EXPECT_EQ(Quat::lookRotation(Vec3::zero()), Quat::identity());
}

TEST(QuatTest, SlerpAndRotateTowards) {
  Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
  expectNear(Quat::slerp(a, b, 0.5f) * Vec3::forward(), Quat::euler(0, 45, 0) * Vec3::forward());
  EXPECT_LT(Quat::angle(Quat::slerp(a, b, 2.0f), b), 1e-3f) << "t is clamped";
  EXPECT_NEAR(Quat::angle(a, Quat::rotateTowards(a, b, 30)), 30.0f, 1e-2f);
  EXPECT_EQ(Quat::rotateTowards(a, b, 120), b);
}

TEST(AnimationCurveTest, HelperCurves) {
  AnimationCurve lin = AnimationCurve::linear(0, 0, 2, 10);
  EXPECT_FLOAT_EQ(lin.evaluate(0.5f), 2.5f);
  EXPECT_FLOAT_EQ(lin.evaluate(1.0f), 5.0f);

  AnimationCurve ease = AnimationCurve::easeInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(ease.evaluate(0.5f), 0.5f);
  EXPECT_LT(ease.evaluate(0.25f), 0.25f) << "slow at the start";
  EXPECT_GT(ease.evaluate(0.75f), 0.75f) << "slow at the end";
  // A straight line would give 0.01 here, ten times the tolerance, so this shows that the curve
  // leaves its first key flat.
  EXPECT_NEAR(ease.evaluate(0.01f), 0.0f, 1e-3f);

  AnimationCurve flat = AnimationCurve::constant(0, 3, 4);
  for (float t : {-1.0f, 0.0f, 1.7f, 3.0f, 9.0f}) EXPECT_FLOAT_EQ(flat.evaluate(t), 4.0f);

  EXPECT_EQ(AnimationCurve().evaluate(1), 0.0f);
  EXPECT_EQ(AnimationCurve::linear(1, 3, 1, 5).length(), 1);
  EXPECT_EQ(AnimationCurve{Keyframe(2, 7)}.evaluate(-5), 7.0f);
}

TEST(AnimationCurveTest, PassesThroughKeysWithHermiteSegments) {
  AnimationCurve c{Keyframe(1, 2, 0, 1), Keyframe(0, 0, 0, 0), Keyframe(3, -1, -2, 0)};  // unsorted on purpose
  ASSERT_EQ(c.length(), 3);
  EXPECT_EQ(c.keys()[0].time, 0.0f);
  EXPECT_FLOAT_EQ(c.evaluate(0), 0);
  EXPECT_FLOAT_EQ(c.evaluate(1), 2);
  EXPECT_FLOAT_EQ(c.evaluate(3), -1);
  // Segment 0..1 with tangents 0 and 0: smoothstep from 0 to 2.
  EXPECT_FLOAT_EQ(c.evaluate(0.5f), 1.0f);
  // Segment 1..3 (dt 2), tangents 1 and -2: h00*2 + h10*2*1 + h01*(-1) + h11*2*(-2) at s = 0.5.
  EXPECT_FLOAT_EQ(c.evaluate(2.0f), 0.5f * 2 + 0.125f * 2 + 0.5f * -1 + -0.125f * -4);

  AnimationCurve step{Keyframe(0, 1, 0, std::numeric_limits<float>::infinity()), Keyframe(1, 5)};
  EXPECT_EQ(step.evaluate(0.99f), 1.0f) << "an infinite tangent holds the value";
  EXPECT_EQ(step.evaluate(1.0f), 5.0f);
}

TEST(AnimationCurveTest, WrapModesBeforeAndAfterTheKeys) {
  AnimationCurve c = AnimationCurve::linear(1, 0, 3, 2);  // value = t - 1 on [1, 3]
  struct Case {
    WrapMode mode;
    float t, want;
  };
  // The span is 2 long. Loop at 8 is 7 past the start and 7 mod 2 = 1, so it reads t = 2 and gives
  // 1. PingPong has a period of 4: 3.5 is 2.5 past the start, mirrored to 1.5, so it reads t = 2.5
  // and gives 1.5.
  const Case cases[] = {
      {WrapMode::Clamp, -5, 0},   {WrapMode::Clamp, 7, 2},     {WrapMode::Loop, 3.5f, 0.5f},
      {WrapMode::Loop, 0.5f, 1.5f}, {WrapMode::Loop, 8, 1},    {WrapMode::PingPong, 3.5f, 1.5f},
      {WrapMode::PingPong, 5.5f, 0.5f}, {WrapMode::PingPong, 0.5f, 0.5f}, {WrapMode::PingPong, -1.5f, 1.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(k.mode) << " at " << k.t);
    c.preWrapMode = c.postWrapMode = k.mode;
    EXPECT_NEAR(c.evaluate(k.t), k.want, 1e-5f);
  }
  c.preWrapMode = WrapMode::Clamp;
  c.postWrapMode = WrapMode::Loop;
  // Looping before the keys would read t = 2 here and give 1, so the 0 shows that the clamped side
  // was used.
  EXPECT_FLOAT_EQ(c.evaluate(0), 0.0f) << "each side has its own mode";
  EXPECT_FLOAT_EQ(c.evaluate(std::nanf("")), 0.0f);
}

TEST(AnimationCurveTest, EditingKeysAndSmoothingTangents) {
  AnimationCurve c;
  EXPECT_EQ(c.addKey(2, 4), 0);
  EXPECT_EQ(c.addKey(0, 0), 0);
  EXPECT_EQ(c.addKey(1, 1), 1);
  EXPECT_EQ(c.addKey(1, 9), -1) << "one key per time";
  // Key 0 moves from time 0 to time 3 and is sorted to the end, so its index becomes 2. The next
  // move is refused because time 2 is taken, and the key stays as it was.
  EXPECT_EQ(c.moveKey(0, Keyframe(3, 9)), 2);
  EXPECT_EQ(c.moveKey(0, Keyframe(2, 0)), -1);
  EXPECT_EQ(c.moveKey(7, Keyframe(5, 0)), -1);
  c.removeKey(2);
  c.removeKey(9);
  ASSERT_EQ(c.length(), 2);
  EXPECT_EQ(c.keys()[1], Keyframe(2, 4));

  // Keys on a parabola: smoothing gives each key the slope through its neighbours.
  AnimationCurve p{Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 4)};
  p.smoothTangents();
  EXPECT_FLOAT_EQ(p.keys()[1].inTangent, 2.0f);
  EXPECT_FLOAT_EQ(p.keys()[1].outTangent, 2.0f);
  // An end key has one neighbour, so it takes the slope of its single segment: (1 - 0) / 1 = 1
  // here and (4 - 1) / 1 = 3 at the other end.
  EXPECT_FLOAT_EQ(p.keys()[0].outTangent, 1.0f);
  EXPECT_FLOAT_EQ(p.keys()[2].inTangent, 3.0f);

  AnimationCurve k{Keyframe(0, 0), Keyframe(1, 1, 4, 2), Keyframe(2, 4)};
  k.smoothTangents(1);
  // (4 + 2) / 2 = 3; the slope through the neighbours, 2, has no part in it at this weight.
  EXPECT_FLOAT_EQ(k.keys()[1].inTangent, 3.0f) << "weight 0 evens out the two tangents";
  EXPECT_FLOAT_EQ(k.keys()[1].outTangent, 3.0f);
  k.smoothTangents(1, 0.5f);
  // Half way from the evened tangent 3 to the neighbours' slope (4 - 0) / (2 - 0) = 2.
  EXPECT_FLOAT_EQ(k.keys()[1].outTangent, 2.5f);
}

TEST(MathTest, ScalarHelpers) {
  EXPECT_EQ(tx::lerp(0, 10, 1.5f), 10.0f) << "lerp clamps t";
  EXPECT_EQ(tx::lerp(0, 10, -1), 0.0f);
  EXPECT_EQ(tx::clamp(5, 1, 3), 3.0f);
  EXPECT_FLOAT_EQ(tx::deltaAngle(350, 10), 20.0f);
  EXPECT_FLOAT_EQ(tx::deltaAngle(10, 350), -20.0f);
  EXPECT_FLOAT_EQ(tx::inverseLerp(2, 4, 3), 0.5f);
  EXPECT_FLOAT_EQ(tx::moveTowards(0, 1, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(Vec3::angle({1, 0, 0}, {0, 0, 1}), 90.0f);
  tx::Color c;
  EXPECT_TRUE(tx::Color::parseHex("#ff800080", c));
  EXPECT_FLOAT_EQ(c.g, 128 / 255.0f);
  EXPECT_FALSE(tx::Color::parseHex("#ff80zz", c));
  EXPECT_FALSE(tx::Color::parseHex("ff8000", c));
  EXPECT_FALSE(tx::Color::parseHex("#-1-1-1", c));  // signs are not hex digits
  // This has the nine characters of a '#rrggbbaa' colour, so a length check alone would let it
  // through, and parsers such as strtol skip leading spaces.
  EXPECT_FALSE(tx::Color::parseHex("# f ff ff", c));
}

}  // namespace
