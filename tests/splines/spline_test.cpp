/*
 * Fixes the numbers that the curve samplers must return, then checks the components that use them.
 * The static functions turn a point list into samples, or into a position with angles at a time
 * from 0 to 1 that the segments share equally. The script keeps such samples and recalculates when
 * its points or settings differ from what it last used. A line and a follower then read the script
 * within one engine frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/line_renderer.hpp"
#include "track/splines/zel_curved_line.hpp"
#include "track/splines/zel_follow_spline.hpp"
#include "track/splines/zel_spline.hpp"
#include "track/splines/zel_spline_script.hpp"

using namespace Kelvaro::Roadvex;
using roadvex::platform::Engine;
using roadvex::platform::LineRenderer;

namespace {
void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}
const std::vector<Vec3> kBend{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
}  // namespace

TEST(ZelSpline, CubicBezierHitsEndsAndWeightsControlPoints) {
  Vec3 p0{0, 0, 0}, p1{1, 2, 0}, p2{3, 2, 0}, p3{4, 0, 0};
  expectNear(ZelSpline::CalculateCubicBezierPoint3D(0, p0, p1, p2, p3), p0);
  expectNear(ZelSpline::CalculateCubicBezierPoint3D(1, p0, p1, p2, p3), p3);
  // t = 0.5: (p0 + 3 p1 + 3 p2 + p3) / 8
  expectNear(ZelSpline::CalculateCubicBezierPoint3D(0.5f, p0, p1, p2, p3), {2.0f, 1.5f, 0.0f});
  Vec2 q = ZelSpline::CalculateCubicBezierPoint2D(0.5f, {0, 0}, {1, 2}, {3, 2}, {4, 0});
  EXPECT_FLOAT_EQ(q.x, 2.0f);
  EXPECT_FLOAT_EQ(q.y, 1.5f);
}

TEST(ZelSpline, SmoothArrayHasSegmentsPerPointAndOpenEndRepeatsLastPoint) {
  // Sample i * 8 sits on point i. An open curve has no segment after its last point, yet that
  // point still gets its 8 samples, so the count is 3 * 8 = 24 either way.
  auto s = ZelSpline::GetSmoothArray3D(kBend, 8, 20.0f, false);
  ASSERT_EQ(s.size(), 24u);
  expectNear(s[0], kBend[0]);
  expectNear(s[8], kBend[1]);
  expectNear(s[16], kBend[2]);
  for (int k = 16; k < 24; ++k) expectNear(s[static_cast<std::size_t>(k)], kBend[2]);
  // With a handle the second segment bends away from the straight chord toward the corner.
  EXPECT_GT(s[12].x, 10.0f - 1e-3f);
  auto closed = ZelSpline::GetSmoothArray3D(kBend, 8, 20.0f, true);
  ASSERT_EQ(closed.size(), 24u);
  EXPECT_GT((closed[20] - kBend[2]).length(), 1.0f) << "the closing segment runs back toward the first point";
  EXPECT_TRUE(ZelSpline::GetSmoothArray3D({}, 8, 1, false).empty());
  EXPECT_TRUE(ZelSpline::GetSmoothArray3D(kBend, 0, 1, false).empty());
}

TEST(ZelSpline, ZeroHandleGivesStraightSegmentsCrowdingAtTheEnds) {
  auto s = ZelSpline::GetSmoothArray3D({{0, 0, 0}, {8, 0, 0}}, 8, 0.0f, false);
  ASSERT_EQ(s.size(), 16u);
  for (int k = 0; k < 8; ++k) {
    float t = k / 8.0f;
    // With zero handles the control points fall on the ends and the cubic reduces to 3t^2 - 2t^3:
    // at t = 1/8 that is 0.043, so x = 0.344.
    EXPECT_NEAR(s[static_cast<std::size_t>(k)].x, 8.0f * (3 * t * t - 2 * t * t * t), 1e-4f);
    EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(k)].y, 0.0f);
  }
  EXPECT_LT(s[1].x - s[0].x, s[4].x - s[3].x);
}

TEST(ZelSpline, SmoothCurvePosEndsAndDirection) {
  expectNear(ZelSpline::GetSmoothCurvePos(kBend, 0, 20, 0.0f, false).position, kBend[0]);
  expectNear(ZelSpline::GetSmoothCurvePos(kBend, 0, 20, 1.0f, false).position, kBend[2]);
  // An open curve of three points has two segments, so time 0.5 is the middle point; closing it
  // adds a third segment and moves that point to time 1/3.
  expectNear(ZelSpline::GetSmoothCurvePos(kBend, 0, 20, 0.5f, false).position, kBend[1]);
  // A closed curve at time 1 is back at its first point.
  expectNear(ZelSpline::GetSmoothCurvePos(kBend, 0, 20, 1.0f, true).position, kBend[0]);
  expectNear(ZelSpline::GetSmoothCurvePos(kBend, 0, 20, 1.0f / 3.0f, true).position, kBend[1]);
  // Heading along +x reads a yaw of 90, along +z a yaw of 0.
  EXPECT_NEAR(ZelSpline::GetSmoothCurvePos(kBend, 0, 0, 0.25f, false).euler.y, 90.0f, 1e-3f);
  EXPECT_NEAR(ZelSpline::GetSmoothCurvePos(kBend, 0, 0, 0.75f, false).euler.y, 0.0f, 1e-3f);
  expectNear(ZelSpline::GetSmoothCurvePos({{3, 4, 5}}, 0, 1, 0.7f, true).position, {3, 4, 5});
}

TEST(ZelSpline, KeyedCurvePositionsPassThroughPoints) {
  std::vector<Vec3> pts{{0, 0, 0}, {10, 0, 0}, {20, 5, 0}};
  expectNear(ZelSpline::GetCurvePos(pts, 0.0f).position, pts[0]);
  expectNear(ZelSpline::GetCurvePos(pts, 0.5f).position, pts[1]);
  // Time is held at 0.99 so that a direction can still be taken.
  CurvePos end = ZelSpline::GetCurvePos(pts, 1.0f);
  // The two bounds together require the sample to stop just short of the end point.
  EXPECT_LT((end.position - pts[2]).length(), 0.5f);
  EXPECT_GT((end.position - pts[2]).length(), 0.0f);
  EXPECT_NEAR(ZelSpline::GetCurvePos(pts, 0.0f).euler.y, 90.0f, 1.0f);
}

TEST(ZelSpline, SmoothLineKeepsInputsAndSpacesPieces) {
  auto line = ZelSpline::SmoothLine3D({{0, 0, 0}, {10, 0, 0}}, 2.5f);
  ASSERT_EQ(line.size(), 5u);
  for (int k = 0; k < 5; ++k) expectNear(line[static_cast<std::size_t>(k)], {2.5f * k, 0, 0});

  std::vector<Vec3> pts{{0, 0, 0}, {10, 0, 0}, {10, 0, 3.5f}};
  // c is the whole part of length / spacing: 10 / 3 gives 3 and 3.5 / 3 gives 1. A segment gets c
  // - 1 points between its ends.
  auto bent = ZelSpline::SmoothLine3D(pts, 3.0f);
  ASSERT_EQ(bent.size(), 5u);  // c = 3: two points after the first; c = 1: none after the second
  expectNear(bent[0], pts[0]);
  expectNear(bent[3], pts[1]);
  expectNear(bent[4], pts[2]);

  auto flat = ZelSpline::SmoothLine2D({{0, 0}, {0, 4}}, 1.0f);
  ASSERT_EQ(flat.size(), 5u);
  EXPECT_NEAR(flat[2].y, 2.0f, 1e-5f);
  EXPECT_EQ(ZelSpline::SmoothLine3D(pts, 0.0f), pts) << "no usable spacing: the points unchanged";
}

TEST(ZelSpline, SmoothenPath2DIsClosed) {
  auto s = ZelSpline::SmoothenPath2D({{0, 0}, {4, 0}, {4, 4}}, 4, 10.0f);
  ASSERT_EQ(s.size(), 12u);
  EXPECT_FLOAT_EQ(s[8].x, 4.0f);
  // The last segment runs from (4, 4) back toward (0, 0).
  EXPECT_GT(s[10].x, 0.5f);
  // Sample 10 is the middle of the closing segment. On an open path it would still be (4, 4) and
  // fail both upper bounds.
  EXPECT_LT(s[10].x, 3.5f);
  EXPECT_LT(s[10].y, 3.5f);
}

namespace {
struct StepCase {
  float time, dir, dt;
  bool pingPong;
  float wantTime, wantDir;
};
}  // namespace

TEST(ZelFollowSpline, StepWrapsOrReflects) {
  const StepCase cases[] = {
      {0.9f, 1, 0.3f, true, 0.8f, -1}, {0.1f, -1, 0.3f, true, 0.2f, 1}, {0.5f, 1, 0.3f, true, 0.8f, 1},
      {0.9f, 1, 0.3f, false, 0.2f, 1}, {0.1f, -1, 0.3f, false, 0.8f, -1},
  };
  for (const auto& c : cases) {
    float t = c.time, d = c.dir;
    // t and d are changed in place. Bouncing turns 0.9 + 0.3 = 1.2 into 2 - 1.2 = 0.8 and flips
    // the direction; wrapping turns 1.2 into 0.2 and -0.2 into 0.8 and keeps it.
    ZelFollowSpline::Step(t, d, c.dt, 1.0f, c.pingPong);
    EXPECT_NEAR(t, c.wantTime, 1e-6f) << c.time << " pingPong " << c.pingPong;
    EXPECT_EQ(d, c.wantDir);
  }
  float t = 0.5f, d = 1.0f;
  // The step is dt / duration, so a duration of 0 must be caught before it makes the time infinite
  // or NaN.
  ZelFollowSpline::Step(t, d, 0.1f, 0.0f, false);
  EXPECT_TRUE(t >= 0.0f && t <= 1.0f) << "a zero duration keeps the time finite";
}

TEST(ZelSplineScript, RecalculatesOnlyWhenSomethingChanged) {
  Engine engine;
  auto* obj = engine.createObject("Spline");
  obj->transform().setPosition({1, 2, 3});
  auto* s = obj->addComponent<ZelSplineScript>();
  // The start position is taken when the component is added, so the object has to be moved first.
  EXPECT_EQ(s->startPos, (Vec3{1, 2, 3}));
  s->points = kBend;
  s->handleLength = 20;
  s->RecalculateSpline();
  EXPECT_TRUE(s->updated);
  ASSERT_EQ(s->smoothedPoints.size(), 24u);
  // Outside world space the start position is added: (10, 0, 0) + (1, 2, 3). With worldSpace set,
  // the points are used as they are.
  expectNear(s->smoothedPoints[8], kBend[1] + Vec3{1, 2, 3});
  // Nothing changed since the last call, so this one must clear the flag. The later changes, a
  // setting and a coordinate edited in place, go through no setter and have to be found by
  // comparison.
  s->RecalculateSpline();
  EXPECT_FALSE(s->updated);
  s->worldSpace = true;
  s->RecalculateSpline();
  EXPECT_TRUE(s->updated);
  expectNear(s->smoothedPoints[8], kBend[1]);
  s->points[2].y = 7;
  s->RecalculateSpline();
  EXPECT_TRUE(s->updated);
  EXPECT_FLOAT_EQ(s->pointsOld[2].y, 7.0f);
}

TEST(ZelSplineScript, PointsFromChildren) {
  Engine engine;
  auto* obj = engine.createObject("Spline");
  obj->transform().setPosition({5, 0, 0});
  auto* a = engine.createObject("A", &obj->transform());
  a->transform().setLocalPosition({1, 0, 0});
  auto* b = engine.createObject("B", &a->transform());
  b->transform().setLocalPosition({0, 0, 2});
  auto* s = obj->addComponent<ZelSplineScript>();
  s->splineFromChildren = true;
  s->RecalculateSpline();
  // Three transforms but two points: the spline's own transform is among the children and gives no
  // point.
  ASSERT_EQ(s->children.size(), 3u);
  ASSERT_EQ(s->points.size(), 2u);
  EXPECT_EQ(s->points[0], (Vec3{1, 0, 0}));
  // B hangs under A, so its place relative to the spline is (1, 0, 2); the point keeps B's own (0,
  // 0, 2), without A's offset.
  EXPECT_EQ(s->points[1], (Vec3{0, 0, 2})) << "local positions, as the designer placed them";
  // The stored copy carries the spline's position: (1, 0, 0) + (5, 0, 0).
  expectNear(s->pointsOld[0], {6, 0, 0});
}

TEST(SplineComponents, LineAndFollowerTrackTheSpline) {
  Engine engine;
  auto* obj = engine.createObject("Spline");
  obj->transform().setPosition({0, 1, 0});
  auto* s = obj->addComponent<ZelSplineScript>();
  s->points = kBend;
  s->handleLength = 10;
  s->RecalculateSpline();
  auto* line = obj->addComponent<ZelCurvedLine>();
  line->lineWidth = 0.5f;
  line->useCustomEndWidth = true;
  line->endWidth = 0.2f;

  auto* mover = engine.createObject("Mover");
  auto* follow = mover->addComponent<ZelFollowSpline>();
  follow->spline = s;
  follow->duration = 4.0f;
  follow->offset = {0, 0.5f, 0};
  follow->curveEuler = {0, 1, 0};
  engine.runFrame(1.0f / 60.0f);

  auto* renderer = obj->getComponent<LineRenderer>();
  ASSERT_NE(renderer, nullptr);
  // Three points times 16 segments: the line samples the points itself instead of copying the
  // script's smoothed ones.
  EXPECT_EQ(renderer->positionCount(), 48);
  EXPECT_FALSE(renderer->useWorldSpace) << "offsets from the start position are drawn as local points";
  EXPECT_EQ(renderer->positions(), ZelSpline::GetSmoothArray3D(kBend, 16, 10, false));
  EXPECT_FLOAT_EQ(renderer->startWidth, 0.5f);
  EXPECT_FLOAT_EQ(renderer->endWidth, 0.2f);

  float t = follow->time;
  // One frame of 1/60 s over a duration of 4 s advances the time by 1/240.
  EXPECT_NEAR(t, 1.0f / 240.0f, 1e-6f);
  CurvePos c = ZelSpline::GetSmoothCurvePos(kBend, 0, 10, t, false);
  // The 1.5 is the spline object's height of 1 plus the follower's offset of 0.5.
  expectNear(mover->transform().position(), c.position + Vec3{0, 1.5f, 0});
  // The sampler's angles need not be wrapped; the object's rotation is the same turn.
  EXPECT_NEAR(roadvex::platform::fmath::deltaAngle(mover->transform().eulerAngles().y, c.euler.y), 0.0f, 0.01f);
  EXPECT_NEAR(roadvex::platform::fmath::deltaAngle(c.euler.y, 90.0f), 0.0f, 1.0f);
}
