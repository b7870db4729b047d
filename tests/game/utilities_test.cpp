/*
 * Checks the random generator, the plane geometry helpers and the easing curves against values
 * worked out by hand. The generator keeps its seed in static state shared by the whole program, so
 * each of its tests sets a seed before it draws and does not depend on the order of the tests. The
 * geometry and easing calls get all their input as arguments. Results that are exact in float are
 * compared with EXPECT_EQ, while those that pass through trigonometry or long formulas get a
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/zel_lerp.hpp"
#include "game/zel_math.hpp"
#include "game/zel_random.hpp"

using namespace Kelvaro::Roadvex;
using roadvex::platform::Color;
using roadvex::platform::Vec2;
using roadvex::platform::Vec3;

TEST(ZelRandomTest, ParkMillerMinimalStandardCheck) {
  ZelRandom::SetSeed(1);
  std::int32_t last = 0;
  for (int i = 0; i < 10000; ++i) last = ZelRandom::Generate();
  EXPECT_EQ(last, 1043618065);
  // The state is the last draw itself, with no separate counter or hidden word.
  EXPECT_EQ(ZelRandom::GetSeed(), 1043618065);
}

// Zero would stay zero under a purely multiplicative step, so it is replaced by 1, and the first
// draw is then 1 * 16807.
TEST(ZelRandomTest, SeedZeroBecomesOne) {
  ZelRandom::SetSeed(0);
  EXPECT_EQ(ZelRandom::GetSeed(), 1);
  EXPECT_EQ(ZelRandom::Generate(), 16807);
}

TEST(ZelRandomTest, IntegerRangeBounds) {
  ZelRandom::SetSeed(42);
  // An empty range gives its lower bound even though the upper bound is exclusive.
  EXPECT_EQ(ZelRandom::Range(3, 3, false), 3);
  std::set<int> exclusive, inclusive;
  // With a fixed seed the outcome is repeatable, so 2000 draws either always hit every value or
  // never do: 0 to 9 when exclusive, 0 to 10 when inclusive.
  for (int i = 0; i < 2000; ++i) {
    exclusive.insert(ZelRandom::Range(0, 10, false));
    inclusive.insert(ZelRandom::Range(0, 10, true));
  }
  EXPECT_EQ(*exclusive.begin(), 0);
  EXPECT_EQ(*exclusive.rbegin(), 9);
  EXPECT_EQ(exclusive.size(), 10u);
  EXPECT_EQ(*inclusive.rbegin(), 10);
  EXPECT_EQ(inclusive.size(), 11u);
}

TEST(ZelRandomTest, LargestDrawStaysBelowOne) {
  // This seed makes the next draw 2^31 - 2, whose float quotient would round to 1.
  ZelRandom::SetSeed(739806647);
  EXPECT_LT(ZelRandom::Value(), 1.0f);
  // Value() used up the draw, so the seed is set again to send the same extreme draw through the
  // integer range, where a quotient of 1 would give 10 instead of 9.
  ZelRandom::SetSeed(739806647);
  EXPECT_EQ(ZelRandom::Range(0, 10, false), 9);
  ZelRandom::SetSeed(-5);
  for (int i = 0; i < 100; ++i) {
    const float v = ZelRandom::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
  }
}

TEST(ZelRandomTest, ValueIsTheDrawTimesTwoToTheMinus31) {
  ZelRandom::SetSeed(1);
  EXPECT_FLOAT_EQ(ZelRandom::Value(), 16807.0f / 2147483648.0f);
  ZelRandom::SetSeed(1);
  // The float range scales the same quotient: 16807 / 2^31 is about 0.0000078, so the result is
  // about 2.0000157.
  EXPECT_FLOAT_EQ(ZelRandom::Range(2.0f, 4.0f), 2.0f + 2.0f * (16807.0f / 2147483648.0f));
}

// Without `up`, angles run counterclockwise from +x, so (0, 1) is 90 and (1, -1) is 315 rather
// than -45. With `up` they run clockwise from +y, so (0, 1) is 0 and (1, 0) is 90. The zero vector
// has a fixed answer too, 270.
TEST(ZelMathTest, GetAngle) {
  struct Case { float dx, dy; bool up; float expected; };
  const Case cases[] = {
      {0, 0, false, 270}, {1, -1, false, 315}, {0, 1, true, 0}, {0, 1, false, 90}, {1, 0, false, 0},
      {-1, 0, false, 180}, {-1, -1, false, 225}, {-1, 1, false, 135}, {1, 1, false, 45}, {1, 0, true, 90},
  };
  for (const Case& c : cases) EXPECT_NEAR(ZelMath::GetAngle(c.dx, c.dy, c.up), c.expected, 1e-4f) << c.dx << "," << c.dy;
}

TEST(ZelMathTest, PlanarHelpers) {
  // Height is ignored: x differs by 3 and z by 4, giving 25 and 5 whatever the y values 50 and -7
  // are.
  EXPECT_EQ(ZelMath::SquareDistanceXZ({1, 50, 2}, {4, -7, 6}), 25.0f);
  EXPECT_EQ(ZelMath::DistanceXZ({1, 50, 2}, {4, -7, 6}), 5.0f);
  EXPECT_NEAR(ZelMath::FixAngle(-30), 330, 1e-4f);
  EXPECT_NEAR(ZelMath::FixAngle(725), 5, 1e-4f);
  Vec2 r = ZelMath::RotateVector({1, 0}, 90);
  EXPECT_NEAR(r.x, 0, 1e-6f);
  EXPECT_NEAR(r.y, 1, 1e-6f);
  EXPECT_EQ(ZelMath::Perpendicular({2, 3}), Vec2(-3, 2));
  // The normal need not have unit length: (0, 2) acts as (0, 1). Used unscaled it would give (1,
  // 7).
  EXPECT_EQ(ZelMath::ReflectVector({1, -1}, {0, 2}), Vec2(1, 1));
  auto hit = ZelMath::FindIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(*hit, Vec2(1, 1));
  EXPECT_FALSE(ZelMath::FindIntersection({0, 0}, {1, 0}, {0, 1}, {1, 1}));
  // The infinite lines cross at (1.5, 1.5), past the end of the first segment at (1, 1), so only
  // crossings within the segments count.
  EXPECT_FALSE(ZelMath::FindIntersection({0, 0}, {1, 1}, {3, 0}, {2, 1}));
  EXPECT_EQ(ZelMath::PolygonArea({{0, 0}, {2, 0}, {2, 3}, {0, 3}}), 6.0f);
  EXPECT_EQ(ZelMath::ClosestPointonLine({0, 0}, {10, 0}, {4, 5}), Vec2(4, 0));
  // The foot of the perpendicular would be (-4, 0), so the result is held at the nearer end point.
  EXPECT_EQ(ZelMath::ClosestPointonLine({0, 0}, {10, 0}, {-4, 5}), Vec2(0, 0));
  EXPECT_EQ(ZelMath::ProgressInterval(15, 10, 20), 0.5f);
  EXPECT_EQ(ZelMath::ProgressInterval(30, 10, 20), 1.0f);
}

TEST(ZelLerpTest, EveryKindStartsAtAAndEndsAtB) {
  // The loop relies on the kinds being numbered from 0 without gaps and on EaseInOutBounce being
  // the last. A kind added after it would not be covered.
  for (int k = 0; k <= static_cast<int>(Lerp::EaseInOutBounce); ++k) {
    const Lerp kind = static_cast<Lerp>(k);
    EXPECT_NEAR(ZelLerp::Ease(kind, 2.0f, 6.0f, 0.0f, 2.0f), 2.0f, 1e-3f) << k;
    EXPECT_NEAR(ZelLerp::Ease(kind, 2.0f, 6.0f, 2.0f, 2.0f), 6.0f, 1e-3f) << k;
    EXPECT_NEAR(ZelLerp::Float(1.0f, kind, 1.0f), 1.0f, 1e-3f) << k;
  }
}

TEST(ZelLerpTest, CurvesAtTheirMidpointsAndPastTheEnd) {
  struct Case { Lerp kind; float t; float expected; };
  const Case cases[] = {
      {Lerp::LinearTween, 0.25f, 0.25f},      {Lerp::LinearTween, 3.0f, 1.0f},
      {Lerp::LinearTween, -1.0f, 0.0f},       {Lerp::EaseInOut, 0.25f, 0.125f},
      {Lerp::EaseInOut, 0.75f, 0.875f},       {Lerp::EaseInQuad, 0.5f, 0.25f},
      {Lerp::EaseOutQuad, 0.5f, 0.75f},       {Lerp::EaseInCubic, 0.5f, 0.125f},
      {Lerp::EaseOutCubic, 0.5f, 0.875f},     {Lerp::EaseOutCubic, 2.0f, 2.0f},
      {Lerp::EaseInOutCubic, 0.25f, 0.0625f}, {Lerp::EaseInOutCubic, 0.75f, 0.9375f},
      {Lerp::EaseOutQuint, 0.5f, 0.96875f},   {Lerp::EaseInQuart, 0.5f, 0.0625f},
      {Lerp::EaseInSine, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f)},
      {Lerp::EaseOutSine, 0.5f, std::sin(0.25f * 3.14159265f)},
      {Lerp::EaseInExpo, 0.5f, std::pow(2.0f, -5.0f)},
      {Lerp::EaseInCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
      {Lerp::EaseOutBounce, 0.2f, 7.5625f * 0.04f},
      {Lerp::EaseOutBounce, 0.5f, 7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f},
      {Lerp::EaseOutBounce, 0.85f, 7.5625f * (0.85f - 2.25f / 2.75f) * (0.85f - 2.25f / 2.75f) + 0.9375f},
      {Lerp::EaseOutBounce, 0.95f, 7.5625f * (0.95f - 2.625f / 2.75f) * (0.95f - 2.625f / 2.75f) + 0.984375f},
      {Lerp::EaseInBack, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
  };
  // Float eases from 0 to 1. EaseInOut at 0.25 is 2 * 0.0625 = 0.125, and EaseOutCubic at 2 runs
  // on to (2 - 1)^3 + 1 = 2. The four EaseOutBounce times fall one in each arc of the curve, whose
  // joints lie near 0.364, 0.727 and 0.909.
  for (const Case& c : cases)
    EXPECT_NEAR(ZelLerp::Float(c.t, c.kind, 1.0f), c.expected, 1e-5f) << static_cast<int>(c.kind) << " t=" << c.t;
  // 1 + 0.5^3 is 1.125, so the value overshoots to 11.25.
  EXPECT_GT(ZelLerp::EaseOutCubic(0.0f, 10.0f, 1.5f, 1.0f), 10.0f) << "only LinearTween clamps";
  EXPECT_EQ(ZelLerp::LinearTween(3.0f, 7.0f, 9.0f, 2.0f), 7.0f);
  EXPECT_EQ(ZelLerp::Float(0.5f, static_cast<Lerp>(40), 1.0f), 0.5f) << "unknown kinds ease linearly";
  EXPECT_EQ(ZelLerp::Float(4.0f, static_cast<Lerp>(-3), 1.0f), 1.0f);
  EXPECT_EQ(ZelLerp::EaseInQuad(1.0f, 5.0f, 0.0f, 0.0f), 5.0f) << "a zero duration is finished";
}

TEST(ZelLerpTest, ElasticAndBackParameters) {
  // A larger amplitude swings further; a smaller overshoot dips less.
  const float plain = ZelLerp::EaseOutElastic(0, 1, 0.1f, 1);
  const float wide = ZelLerp::EaseOutElastic(0, 1, 0.1f, 1, 2.0f, 0.3f);
  EXPECT_NE(plain, wide);
  // The curve is t^2 * ((s + 1) * t - s). At 0.3 an overshoot of 3 gives -0.162 and one of 0.5
  // gives -0.0045; with 0 it becomes plain t^3.
  EXPECT_LT(ZelLerp::EaseInBack(0, 1, 0.3f, 1, 3.0f), ZelLerp::EaseInBack(0, 1, 0.3f, 1, 0.5f));
  EXPECT_EQ(ZelLerp::EaseInBack(0, 1, 0.3f, 1, 0.0f), ZelLerp::EaseInCubic(0, 1, 0.3f, 1));
}

TEST(ZelLerpTest, VectorsAndColoursEasePerComponent) {
  // Halfway, the quadratic curve has covered a quarter of the distance: 0 + 4 / 4, 10 + 10 / 4 and
  // -4 + 8 / 4.
  const Vec3 v = ZelLerp::EaseInQuad(Vec3{0, 10, -4}, Vec3{4, 20, 4}, 0.5f, 1.0f);
  EXPECT_EQ(v, Vec3(1, 12.5f, -2));
  const Color c = ZelLerp::Ease(Lerp::LinearTween, Color{0, 0, 0, 0}, Color{1, 0.5f, 0.25f, 1}, 0.5f, 1.0f);
  EXPECT_EQ(c, Color(0.5f, 0.25f, 0.125f, 0.5f));
  const Color back = ZelLerp::Vector2Color(ZelLerp::Color2Vector(Color{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(back, Color(0.1f, 0.2f, 0.3f, 0.4f));
}
