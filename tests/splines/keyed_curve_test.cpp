/*
 * Checks a curve through keys: how it orders them, derives tangents, and evaluates between and
 * beyond them. Keys stay sorted by time, so an index is valid only until a key is added, moved or
 * removed. For that reason addKey and moveKey return the key's new index, or -1 when they refuse.
 */
#include <gtest/gtest.h>

#include "platform/core/animation_curve.hpp"

using roadvex::platform::CurveKey;
using roadvex::platform::CurveWrap;
using roadvex::platform::KeyedCurve;

TEST(KeyedCurve, PassesThroughKeysAndHoldsOutsideThem) {
  KeyedCurve c;
  // A curve without keys evaluates to 0.
  EXPECT_EQ(c.evaluate(3.0f), 0.0f);
  EXPECT_EQ(c.addKey(2.0f, 5.0f), 0);
  EXPECT_EQ(c.addKey(0.0f, 1.0f), 0) << "keys stay in time order";
  EXPECT_EQ(c.addKey(1.0f, -3.0f), 1);
  EXPECT_EQ(c.addKey(1.0f, 7.0f), -1) << "a second key at the same time is refused";
  c.smoothAllTangents(0.0f);
  EXPECT_FLOAT_EQ(c.evaluate(0.0f), 1.0f);
  EXPECT_FLOAT_EQ(c.evaluate(1.0f), -3.0f);
  EXPECT_FLOAT_EQ(c.evaluate(2.0f), 5.0f);
  EXPECT_FLOAT_EQ(c.evaluate(-4.0f), 1.0f);
  EXPECT_FLOAT_EQ(c.evaluate(9.0f), 5.0f);
}

TEST(KeyedCurve, SmoothedTangentsAverageTheNeighbourSlopes) {
  KeyedCurve c({CurveKey{0, 0}, CurveKey{1, 2}, CurveKey{3, 2}});
  c.smoothAllTangents(0.0f);
  EXPECT_FLOAT_EQ(c.key(0).outTangent, 2.0f);  // only slope 2
  EXPECT_FLOAT_EQ(c.key(1).inTangent, 1.0f);   // (2 + 0) / 2
  EXPECT_FLOAT_EQ(c.key(1).outTangent, 1.0f);
  EXPECT_FLOAT_EQ(c.key(2).inTangent, 0.0f);
  // Weight 0 gave the plain mean of slopes 2 and 0, although the spans differ in length.
  c.smoothTangents(1, 1.0f);
  EXPECT_FLOAT_EQ(c.key(1).outTangent, 0.0f) << "weight +1 takes the outgoing slope";
}

TEST(KeyedCurve, SmoothKeysReproduceAStraightLineAndAParabolaApproximately) {
  KeyedCurve line, parabola;
  for (int i = 0; i <= 4; ++i) {
    line.addKey(static_cast<float>(i), 3.0f * i - 1.0f);
    parabola.addKey(static_cast<float>(i), static_cast<float>(i * i));
  }
  line.smoothAllTangents(0.0f);
  // At key 2 the slopes 3 and 5 average to 4, the true derivative. End keys have just one slope,
  // so the outer segments are not checked against the parabola.
  parabola.smoothAllTangents(0.0f);
  for (float t : {0.25f, 1.5f, 2.75f, 3.9f}) EXPECT_NEAR(line.evaluate(t), 3.0f * t - 1.0f, 1e-5f) << t;
  // Interior segments with central-difference tangents reproduce a quadratic exactly.
  for (float t : {1.25f, 1.5f, 2.5f}) EXPECT_NEAR(parabola.evaluate(t), t * t, 1e-4f) << t;
}

TEST(KeyedCurve, WrapModesRepeatOrMirror) {
  KeyedCurve c = KeyedCurve::linear(0.0f, 0.0f, 1.0f, 10.0f);
  EXPECT_FLOAT_EQ(c.evaluate(0.3f), 3.0f);
  // Past the end, 1.25 loops to 0.25 and gives 2.5, or mirrors to 0.75 and gives 7.5. Before the
  // start, -0.25 loops to 0.75.
  c.postWrap = CurveWrap::Loop;
  EXPECT_NEAR(c.evaluate(1.25f), 2.5f, 1e-5f);
  c.postWrap = CurveWrap::PingPong;
  EXPECT_NEAR(c.evaluate(1.25f), 7.5f, 1e-5f);
  c.preWrap = CurveWrap::Loop;
  EXPECT_NEAR(c.evaluate(-0.25f), 7.5f, 1e-5f);
}

TEST(KeyedCurve, MoveAndRemoveKeysKeepTheOrder) {
  KeyedCurve c({CurveKey{0, 0}, CurveKey{1, 1}, CurveKey{2, 2}});
  // The key moves from time 0 to 5, behind those at 1 and 2, so its index becomes 2.
  EXPECT_EQ(c.moveKey(0, CurveKey{5, 9}), 2);
  EXPECT_EQ(c.key(0).time, 1.0f);
  EXPECT_EQ(c.moveKey(0, CurveKey{2, 0}), -1) << "time taken by another key";
  EXPECT_EQ(c.moveKey(7, CurveKey{8, 0}), -1);
  // The refused moves left times 1, 2 and 5 in place, so removing index 1 leaves 1 and 5.
  c.removeKey(1);
  ASSERT_EQ(c.length(), 2);
  EXPECT_EQ(c.key(1).time, 5.0f);
}
