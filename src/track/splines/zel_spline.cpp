/*
 * Samples smooth curves through control points in two independent ways. The Bezier samplers take a
 * segment from segmentAt for a control point and evaluate its cubic, while the line samplers build
 * an AxisCurves with one keyed curve per axis and evaluate it between whole-numbered keys. The 2D
 * path and line variants lift their points to z = 0, run the 3D version and drop z again. Nothing
 * is kept between calls.
 */
#include "track/splines/zel_spline.hpp"

#include <cmath>
#include <limits>

#include "game/zel_math.hpp"
#include "platform/core/animation_curve.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::KeyedCurve;

namespace {

int wrapIndex(int i, int n, bool loop) {
  // The second remainder is needed because % keeps the sign of a negative i: with n = 5, -1 gives
  // -1, then 4, then 4. n must be at least 1.
  if (loop) return ((i % n) + n) % n;
  return roadvex::platform::fmath::clampInt(i, 0, n - 1);
}

struct BezierSegment {
  Vec3 p0, p1, p2, p3;
};

// The segment from point(cur) to point(cur + 1) with handles along the neighbours' chords.
BezierSegment segmentAt(const std::vector<Vec3>& path, int cur, float handleLength, bool loop) {
  int n = static_cast<int>(path.size());
  int prev = wrapIndex(cur - 1, n, loop), next = wrapIndex(cur + 1, n, loop), next2 = wrapIndex(cur + 2, n, loop);
  BezierSegment s;
  s.p0 = path[static_cast<std::size_t>(wrapIndex(cur, n, loop))];
  s.p3 = path[static_cast<std::size_t>(next)];
  Vec3 d1 = (path[static_cast<std::size_t>(next)] - path[static_cast<std::size_t>(prev)]).normalized();
  Vec3 d2 = (path[static_cast<std::size_t>(next2)] - s.p0).normalized();
  // Handles grow with the chord: handleLength 40 and a chord of 10 give 40 * 0.25 * 0.5 = 5, half
  // the chord. A handleLength of 0 puts both handles on the end points, and the segment becomes a
  // straight line.
  float h = handleLength * 0.25f * ((s.p3 - s.p0).length() * 0.05f);
  s.p1 = s.p0 + d1 * h;
  s.p2 = s.p3 - d2 * h;
  return s;
}

struct AxisCurves {
  KeyedCurve x, y, z;
  explicit AxisCurves(const std::vector<Vec3>& points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      float t = static_cast<float>(i);
      x.addKey(t, points[i].x);
      y.addKey(t, points[i].y);
      z.addKey(t, points[i].z);
    }
    x.smoothAllTangents(0.0f);
    y.smoothAllTangents(0.0f);
    z.smoothAllTangents(0.0f);
  }
  Vec3 at(float t) const { return {x.evaluate(t), y.evaluate(t), z.evaluate(t)}; }
};

// Number of pieces between two points: truncation of distance / segmentSize, kept within int range.
int pieceCount(float distance, float segmentSize) {
  double c = std::trunc(static_cast<double>(distance) / static_cast<double>(segmentSize));
  // Written as a negation so that a NaN count also ends up as 0.
  if (!(c >= 0.0)) return 0;
  // The limit comes before the cast, since converting a double beyond the int range is undefined.
  return c > 1e7 ? 10000000 : static_cast<int>(c);
}

bool usableSegmentSize(float segmentSize) { return segmentSize > 0.0f && std::isfinite(segmentSize); }

}  // namespace

Vec3 ZelSpline::CalculateCubicBezierPoint3D(float t, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
  float u = 1.0f - t;
  float uu = u * u, tt = t * t;
  return p0 * (uu * u) + p1 * (3.0f * uu * t) + p2 * (3.0f * u * tt) + p3 * (tt * t);
}

Vec2 ZelSpline::CalculateCubicBezierPoint2D(float t, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3) {
  float u = 1.0f - t;
  float uu = u * u, tt = t * t;
  return p0 * (uu * u) + p1 * (3.0f * uu * t) + p2 * (3.0f * u * tt) + p3 * (tt * t);
}

std::vector<Vec3> ZelSpline::GetSmoothArray3D(const std::vector<Vec3>& path, int smoothSegments, float handleLength,
                                              bool loop) {
  std::vector<Vec3> out;
  if (path.empty() || smoothSegments < 1) return out;
  out.reserve(path.size() * static_cast<std::size_t>(smoothSegments));
  float step = 1.0f / static_cast<float>(smoothSegments);
  for (int i = 0; i < static_cast<int>(path.size()); ++i) {
    BezierSegment s = segmentAt(path, i, handleLength, loop);
    float t = 0.0f;
    // t stops one step short of 1, because the next segment starts on that point: 4 segments
    // sample 0, 0.25, 0.5 and 0.75.
    for (int k = 0; k < smoothSegments; ++k) {
      out.push_back(CalculateCubicBezierPoint3D(t, s.p0, s.p1, s.p2, s.p3));
      t += step;
    }
  }
  return out;
}

CurvePos ZelSpline::GetSmoothCurvePos(const std::vector<Vec3>& path, int /*smoothSegments*/, float handleLength,
                                      float time, bool loop) {
  CurvePos pos;
  int n = static_cast<int>(path.size());
  if (n == 0) return pos;
  // One point on an open path would make a zero, and t0 and t1 divide by a, so it returns early
  // with zero angles.
  if (n == 1) {
    pos.position = path.front();
    return pos;
  }
  // Open path of 5 points at time 0.6: a = 4, s = 2, the segment spans 0.5 to 0.75 and lt = 0.1 /
  // 0.25 = 0.4.
  float a = static_cast<float>(loop ? n : n - 1);
  int s = static_cast<int>(std::floor(a * time));
  int cur = wrapIndex(s, n, loop);
  BezierSegment seg = segmentAt(path, cur, handleLength, loop);
  // A closed curve measures the local parameter from the unwrapped segment, so that time 1 (and
  // times outside [0, 1]) land where the wrapped segment really is: time 1 is the first point again.
  float base = static_cast<float>(loop ? s : cur);
  float t0 = base / a, t1 = (base + 1.0f) / a;
  float lt = t0 == t1 ? 1.0f : roadvex::platform::fmath::clamp((time - t0) / (t1 - t0), 0.0f, 1.0f);
  pos.position = CalculateCubicBezierPoint3D(lt, seg.p0, seg.p1, seg.p2, seg.p3);
  // The direction comes from a second sample just ahead; at lt = 1 it continues the cubic slightly
  // past the segment's end.
  Vec3 q = CalculateCubicBezierPoint3D(lt + 0.00001f, seg.p0, seg.p1, seg.p2, seg.p3);
  pos.euler = DirectionEuler(q - pos.position);
  return pos;
}

std::vector<Vec2> ZelSpline::SmoothenPath2D(const std::vector<Vec2>& path, int smoothSegments, float handleLength) {
  std::vector<Vec3> p3;
  p3.reserve(path.size());
  for (Vec2 p : path) p3.push_back({p.x, p.y, 0.0f});
  std::vector<Vec2> out;
  for (const Vec3& p : GetSmoothArray3D(p3, smoothSegments, handleLength, true)) out.push_back({p.x, p.y});
  return out;
}

std::vector<Vec3> ZelSpline::SmoothLine3D(const std::vector<Vec3>& inputPoints, float segmentSize) {
  if (inputPoints.size() < 2 || !usableSegmentSize(segmentSize)) return inputPoints;
  AxisCurves curves(inputPoints);
  std::vector<Vec3> out;
  for (std::size_t i = 0; i < inputPoints.size(); ++i) {
    out.push_back(inputPoints[i]);
    if (i + 1 == inputPoints.size()) break;
    // c pieces need c - 1 inner points: distance 10 with segmentSize 3 gives c = 3 and samples at
    // i + 1/3 and i + 2/3. A c of 0 or 1 adds none.
    int c = pieceCount(Vec3::distance(inputPoints[i], inputPoints[i + 1]), segmentSize);
    for (int k = 1; k < c; ++k)
      out.push_back(curves.at(static_cast<float>(i) + static_cast<float>(k) / static_cast<float>(c)));
  }
  return out;
}

std::vector<Vec2> ZelSpline::SmoothLine2D(const std::vector<Vec2>& inputPoints, float segmentSize) {
  std::vector<Vec3> p3;
  p3.reserve(inputPoints.size());
  for (Vec2 p : inputPoints) p3.push_back({p.x, p.y, 0.0f});
  std::vector<Vec2> out;
  for (const Vec3& p : SmoothLine3D(p3, segmentSize)) out.push_back({p.x, p.y});
  return out;
}

CurvePos ZelSpline::GetCurvePos(const std::vector<Vec3>& inputPoints, float time) {
  CurvePos pos;
  if (inputPoints.empty()) return pos;
  AxisCurves curves(inputPoints);
  // With 5 points, time 1 becomes t = 3.96, leaving room for the direction sample at 3.97 before
  // the last key at 4. Times below 0 are not limited.
  float t = std::min(time, 0.99f) * static_cast<float>(inputPoints.size() - 1);
  pos.position = curves.at(t);
  pos.euler = DirectionEuler(curves.at(t + 0.01f) - pos.position);
  return pos;
}

Vec3 ZelSpline::DirectionEuler(const Vec3& d) {
  return {ZelMath::GetAngle(d.z, d.y, true), ZelMath::GetAngle(d.x, d.z, true), ZelMath::GetAngle(d.x, d.y, true)};
}

}  // namespace Kelvaro::Roadvex
