/*
 * Checks the curve of two arcs that joins one road marker to the next, and the chain and step
 * rules built on it. Biarc::Compute takes two points with their headings and returns an ArcPair;
 * Interpolate then walks it by a fraction from 0 to 1. A few cases have answers that can be worked
 * out by hand, and a parameterised test puts the general rules to a range of marker pairs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/failure.hpp"
#include "track/road/arc.hpp"
#include "track/road/road_geometry.hpp"

namespace Kelvaro::Roadvex {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Goes through MarkerPose, so the tests use the same sense of rotation as the road code.
Vec3 heading(float yawDegrees) { return MarkerPose::FromYaw({}, yawDegrees).roadDirection(); }

// Compares each axis on its own; a tolerance of 0 asks for equal values.
void expectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(Biarc, HeadingTurnsPlusXTowardMinusZ) {
  expectNear(heading(0), {1, 0, 0}, 1e-6f, "0");
  expectNear(heading(90), {0, 0, -1}, 1e-6f, "90");
  expectNear(heading(270), {0, 0, 1}, 1e-6f, "270");
  EXPECT_FLOAT_EQ(NormalizeHeading(-90.0f), 270.0f);
  // A full turn comes back as 0, not as 360.
  EXPECT_FLOAT_EQ(NormalizeHeading(720.0f), 0.0f);
}

TEST(Biarc, CollinearMarkersGiveTwoStraightHalves) {
  const ArcPair pair = Biarc::Compute({-20, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0});
  // A radius of 0 marks a straight piece. The 20 units are shared equally, so a quarter of the way
  // is 5 units on from -20, at -15.
  EXPECT_EQ(pair.first.m_radius, 0.0f);
  EXPECT_EQ(pair.second.m_radius, 0.0f);
  EXPECT_FLOAT_EQ(pair.first.m_arcLen, 10.0f);
  EXPECT_FLOAT_EQ(pair.second.m_arcLen, 10.0f);
  expectNear(Biarc::Interpolate(pair, 0.25f), {-15, 0, 0}, 1e-5f, "quarter");
  expectNear(Biarc::Interpolate(pair, 0.5f), {-10, 0, 0}, 1e-5f, "joint");
  expectNear(Biarc::Interpolate(pair, 1.0f), {0, 0, 0}, 1e-5f, "end");
}

TEST(Biarc, SideBySideMarkersWithSameHeadingGiveTwoSemicircles) {
  // v = (0, 0, 8) is perpendicular to both headings.
  const ArcPair pair = Biarc::Compute({0, 0, 0}, {1, 0, 0}, {0, 0, 8}, {1, 0, 0});
  // The joint lies halfway, at (0, 0, 4), so each semicircle is 4 across and has radius 2.
  // Together they measure 2 * 2π = 4π. A quarter of the way is the top of the first one: its
  // centre (0, 0, 2) plus 2 along +x.
  EXPECT_FLOAT_EQ(pair.first.m_radius, 2.0f);
  EXPECT_FLOAT_EQ(pair.second.m_radius, 2.0f);
  EXPECT_FLOAT_EQ(pair.first.m_angle, kPi);
  EXPECT_NEAR(pair.length(), kPi * 8.0f / 2.0f, 1e-4f);
  expectNear(Biarc::Interpolate(pair, 0.5f), {0, 0, 4}, 1e-4f, "joint between the semicircles");
  expectNear(Biarc::Interpolate(pair, 0.25f), {2, 0, 2}, 1e-4f, "first bulges toward +x");
  expectNear(Biarc::Interpolate(pair, 0.75f), {-2, 0, 6}, 1e-4f, "second bulges toward -x");
}

TEST(Biarc, CoincidentPointsGiveAnEmptyPair) {
  const ArcPair pair = Biarc::Compute({5, 0, 5}, {1, 0, 0}, {5, 0, 5}, {0, 0, 1});
  // The headings differ, yet there is no distance to cover. Interpolate must return the point
  // itself although the total length it works with is 0.
  EXPECT_EQ(pair.length(), 0.0f);
  expectNear(Biarc::Interpolate(pair, 0.0f), {5, 0, 5}, 0, "start");
  expectNear(Biarc::Interpolate(pair, 1.0f), {5, 0, 5}, 0, "end");
}

// For any pair: the curve starts and ends on its markers, leaves and arrives along their
// headings, and its sampled length matches the arcs' lengths.
struct PairCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  Vec3 p1;
  float yaw1;
  Vec3 p2;
  float yaw2;
};

class BiarcShape : public ::testing::TestWithParam<PairCase> {};

TEST_P(BiarcShape, EndsOnMarkersAlongHeadingsWithConsistentLength) {
  const PairCase& c = GetParam();
  const Vec3 t1 = heading(c.yaw1), t2 = heading(c.yaw2);
  const ArcPair pair = Biarc::Compute(c.p1, t1, c.p2, t2);
  const float total = pair.length();
  ASSERT_GT(total, 0.0f);
  expectNear(Biarc::Interpolate(pair, 0.0f), c.p1, 1e-3f, "start");
  expectNear(Biarc::Interpolate(pair, 1.0f), c.p2, 1e-3f, "end");
  // The direction of a very short chord stands in for the tangent at each end. The chord already
  // turns a little with the arc, hence the wider tolerance of 2e-2.
  const float df = 1e-3f;
  expectNear((Biarc::Interpolate(pair, df) - Biarc::Interpolate(pair, 0.0f)).normalized(), t1, 2e-2f, "leaves along t1");
  expectNear((Biarc::Interpolate(pair, 1.0f) - Biarc::Interpolate(pair, 1.0f - df)).normalized(), t2, 2e-2f,
             "arrives along t2");
  double sampled = 0.0;
  // Chords are slightly shorter than the arcs they span; with 4000 of them the loss stays well
  // inside the 0.2 % allowed.
  const int n = 4000;
  for (int i = 1; i <= n; ++i)
    sampled += Vec3::distance(Biarc::Interpolate(pair, static_cast<float>(i - 1) / n),
                              Biarc::Interpolate(pair, static_cast<float>(i) / n));
  EXPECT_NEAR(sampled, total, total * 2e-3);
}

// The quarter turns mirror each other, each on a circle of radius 30, and the hairpin is a half
// circle of radius 15.
INSTANTIATE_TEST_SUITE_P(
    Pairs, BiarcShape,
    ::testing::Values(PairCase{"quarter_turn_right", {0, 0, 0}, 0, {30, 0, -30}, 90},
                      PairCase{"quarter_turn_left", {0, 0, 0}, 0, {30, 0, 30}, 270},
                      PairCase{"s_bend", {0, 0, 0}, 0, {40, 0, 10}, 0},
                      PairCase{"uneven_turn", {10, 0, -5}, 20, {80, 0, 40}, 300},
                      PairCase{"hairpin", {0, 0, 0}, 0, {0, 0, 30}, 180},
                      // The next marker lies behind the heading: the connection point is behind
                      // (d < 0) and the arcs take the long way round.
                      PairCase{"long_way_round", {0, 0, 0}, 0, {-20, 0, 6}, 0}),
    [](const ::testing::TestParamInfo<PairCase>& p) { return std::string(p.param.name); });

TEST(Biarc, MarkerBehindTakesTheLongWayRound) {
  const ArcPair pair = Biarc::Compute({0, 0, 0}, {1, 0, 0}, {-20, 0, 6}, {1, 0, 0});
  // Each arc turns through more than half a circle. The sign gives the direction of the turn, so
  // only the size is compared.
  EXPECT_GT(std::fabs(pair.first.m_angle), kPi);
  EXPECT_GT(std::fabs(pair.second.m_angle), kPi);
  // The markers are √436, about 20.9, apart; the road must be more than twice that.
  EXPECT_GT(pair.length(), 2.0f * std::sqrt(20.0f * 20.0f + 36.0f));
}

TEST(Biarc, ReversedHeadingStraightAheadEndsOnTheNextMarker) {
  // The second piece is empty here; the end point still is the next marker.
  const ArcPair pair = Biarc::Compute({0, 0, 0}, {1, 0, 0}, {10, 0, 0}, {-1, 0, 0});
  EXPECT_LT(pair.second.m_arcLen, Biarc::kEpsilon);
  expectNear(Biarc::Interpolate(pair, 1.0f), {10, 0, 0}, 1e-4f, "end");
}

TEST(RoadGeometry, ChainSideFlagsFollowTheTurn) {
  double total = 0;
  const auto right = RoadGeometry::BuildChain(
      {MarkerPose::FromYaw({0, 0, 0}, 0), MarkerPose::FromYaw({30, 0, -30}, 90)}, false, total);
  ASSERT_EQ(right.size(), 1u);
  const auto left = RoadGeometry::BuildChain(
      {MarkerPose::FromYaw({0, 0, 0}, 0), MarkerPose::FromYaw({30, 0, 30}, 270)}, false, total);
  ASSERT_EQ(left.size(), 1u);
  // The two turns are mirror images. The test asks only that the flags differ, not which value
  // means which side.
  EXPECT_NE(right[0].first.m_left, left[0].first.m_left);
  EXPECT_NE(right[0].second.m_left, left[0].second.m_left);
  // Both calls were given the same variable, so this also shows that BuildChain sets the total
  // afresh and does not add to it.
  EXPECT_NEAR(total, left[0].length(), 1e-4);
}

TEST(RoadGeometry, MidlineStepRules) {
  // -1 asks for a step chosen from the length: 0.3 at 100 and 2 at 1000. A positive step is used
  // as given.
  EXPECT_FLOAT_EQ(RoadGeometry::MidlineStep(-1.0f, 100.0f), 0.3f);
  EXPECT_FLOAT_EQ(RoadGeometry::MidlineStep(-1.0f, 1000.0f), 2.0f);
  EXPECT_FLOAT_EQ(RoadGeometry::MidlineStep(0.5f, 1000.0f), 0.5f);
  // -1 is the one negative value with a meaning; -2, zero, NaN and infinity are refused with an
  // exception.
  for (float bad : {0.0f, -2.0f, std::nanf(""), INFINITY})
    EXPECT_THROW(RoadGeometry::MidlineStep(bad, 100.0f), roadvex::platform::Failure) << bad;
}

}  // namespace
}  // namespace Kelvaro::Roadvex
