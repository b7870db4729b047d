/*
 * Stateless plane geometry in which each result depends only on the arguments. Functions that
 * divide test the divisor first and return a fixed fallback for degenerate input such as a
 * zero-length segment or normal.
 */
#include "game/zel_math.hpp"

#include <cmath>

namespace Kelvaro::Roadvex {

using roadvex::platform::kDeg2Rad;
using roadvex::platform::kRad2Deg;

float ZelMath::GetAngle(float dx, float dy, bool upIsZero) {
  float angle;
  // A vertical direction would divide by zero below. The zero vector also lands here and reads
  // 270.
  if (dx == 0.0f) {
    angle = dy > 0.0f ? 90.0f : 270.0f;
  } else {
    // atan covers only the right half-plane, so the other quadrants are shifted: (-1, 1) gives -45
    // + 180 = 135 and (1, -1) gives -45 + 360 = 315.
    angle = std::atan(dy / dx) * kRad2Deg;
    if (dx < 0.0f)
      angle += 180.0f;
    else if (dy < 0.0f)
      angle += 360.0f;
  }
  // The flipped angle is not wrapped and may be negative: 315 becomes -225.
  return upIsZero ? 90.0f - angle : angle;
}

float ZelMath::SquareDistanceXZ(const Vec3& a, const Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

float ZelMath::DistanceXZ(const Vec3& a, const Vec3& b) { return std::sqrt(SquareDistanceXZ(a, b)); }

float ZelMath::FixAngle(float degrees) {
  // fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270.
  float a = std::fmod(degrees, 360.0f);
  if (a < 0.0f) a += 360.0f;
  // Adding 360 to a tiny negative angle can round to exactly 360, which has to read as 0.
  return a >= 360.0f ? 0.0f : a;
}

ZelMath::Vec2 ZelMath::RotateVector(Vec2 v, float degrees) {
  const float r = degrees * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

ZelMath::Vec2 ZelMath::Perpendicular(Vec2 v) { return {-v.y, v.x}; }

ZelMath::Vec2 ZelMath::ReflectVector(Vec2 v, Vec2 normal) {
  const float n2 = Vec2::dot(normal, normal);
  if (n2 == 0.0f) return v;
  return v - normal * (2.0f * Vec2::dot(v, normal) / n2);
}

std::optional<ZelMath::Vec2> ZelMath::FindIntersection(Vec2 p1, Vec2 p2, Vec2 p3, Vec2 p4) {
  const Vec2 r = p2 - p1, s = p4 - p3;
  const float denom = Vec2::cross(r, s);
  // Near-parallel segments count as parallel, overlapping ones included.
  if (std::fabs(denom) < 1e-12f) return std::nullopt;
  const Vec2 q = p3 - p1;
  // t and u are the fractions along p1-p2 and p3-p4 where the lines cross; 0 and 1 are accepted,
  // so touching endpoints intersect.
  const float t = Vec2::cross(q, s) / denom;
  const float u = Vec2::cross(q, r) / denom;
  if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f) return std::nullopt;
  return p1 + r * t;
}

float ZelMath::PolygonArea(const std::vector<Vec2>& polygon) {
  const std::size_t n = polygon.size();
  if (n < 3) return 0.0f;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2& a = polygon[i];
    // The modulo joins the last corner to the first, so callers need not repeat it.
    const Vec2& b = polygon[(i + 1) % n];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return static_cast<float>(sum * 0.5);
}

ZelMath::Vec2 ZelMath::ClosestPointonLine(Vec2 a, Vec2 b, Vec2 p) {
  const Vec2 ab = b - a;
  const float l2 = Vec2::dot(ab, ab);
  if (l2 == 0.0f) return a;
  float t = Vec2::dot(p - a, ab) / l2;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return a + ab * t;
}

float ZelMath::ProgressInterval(float value, float from, float to) {
  // from may exceed to: value 2 from 10 to 0 gives 0.8.
  if (from == to) return 0.0f;
  const float t = (value - from) / (to - from);
  return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

}  // namespace Kelvaro::Roadvex
