#pragma once
// Planar angles and distances. The ground plane is x-z; 2D functions work on Vec2.
#include <optional>
#include <vector>

#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

class ZelMath {
 public:
  using Vec2 = roadvex::platform::Vec2;
  using Vec3 = roadvex::platform::Vec3;

  // Degrees of the direction (dx, dy): 0 along +x, counter-clockwise, in [0, 360). With upIsZero,
  // 90 minus that angle, so that +y reads 0 and angles run clockwise.
  static float GetAngle(float dx, float dy, bool upIsZero);
  static float SquareDistanceXZ(const Vec3& a, const Vec3& b);
  static float DistanceXZ(const Vec3& a, const Vec3& b);
  // The angle wrapped into [0, 360).
  static float FixAngle(float degrees);
  // `v` turned counter-clockwise by `degrees`.
  static Vec2 RotateVector(Vec2 v, float degrees);
  // `v` turned a quarter counter-clockwise: (-y, x).
  static Vec2 Perpendicular(Vec2 v);
  // `v` mirrored at the line whose normal is `normal` (need not be unit length).
  static Vec2 ReflectVector(Vec2 v, Vec2 normal);
  // Intersection of the segments p1-p2 and p3-p4; empty when they are parallel or do not meet.
  static std::optional<Vec2> FindIntersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4);
  // Signed area (shoelace): positive for counter-clockwise polygons.
  static float PolygonArea(const std::vector<Vec2>& polygon);
  // The point of the segment a-b nearest to p.
  static Vec2 ClosestPointonLine(Vec2 a, Vec2 b, Vec2 p);
  // (value - from) / (to - from) clamped to [0, 1]; 0 when from equals to.
  static float ProgressInterval(float value, float from, float to);
};

}  // namespace Kelvaro::Roadvex
