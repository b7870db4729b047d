#pragma once
// Smoothing and sampling of control polygons: chains of cubic Bezier segments whose handles follow
// the neighbouring points, and keyed-curve interpolation through points.
#include <vector>

#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec2;
using roadvex::platform::Vec3;

// A sampled position on a curve with the curve's direction as angles in degrees.
struct CurvePos {
  Vec3 position{};
  Vec3 euler{};
};

class ZelSpline {
 public:
  static Vec3 CalculateCubicBezierPoint3D(float t, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3);
  static Vec2 CalculateCubicBezierPoint2D(float t, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3);

  // path.size() * smoothSegments samples, smoothSegments per control point. Without loop the last
  // point's samples all equal that point. Empty when the path is empty or smoothSegments < 1.
  static std::vector<Vec3> GetSmoothArray3D(const std::vector<Vec3>& path, int smoothSegments, float handleLength,
                                            bool loop);
  // The point at `time` in [0, 1] along the smoothed path (no samples are built).
  static CurvePos GetSmoothCurvePos(const std::vector<Vec3>& path, int smoothSegments, float handleLength, float time,
                                    bool loop);
  // GetSmoothArray3D in 2D, always closed.
  static std::vector<Vec2> SmoothenPath2D(const std::vector<Vec2>& path, int smoothSegments, float handleLength);

  // Every input point plus interpolated points about segmentSize apart, through keyed curves with
  // smoothed tangents. A segmentSize of 0 or less (or not a number) returns the points unchanged.
  static std::vector<Vec2> SmoothLine2D(const std::vector<Vec2>& inputPoints, float segmentSize);
  static std::vector<Vec3> SmoothLine3D(const std::vector<Vec3>& inputPoints, float segmentSize);
  // The keyed-curve point at `time` in [0, 1] (held at 0.99 near the end so a direction exists).
  static CurvePos GetCurvePos(const std::vector<Vec3>& inputPoints, float time);

  // Angles of the direction d as the curve samplers report them.
  static Vec3 DirectionEuler(const Vec3& d);
};

}  // namespace Kelvaro::Roadvex
