#pragma once
// One circular arc or straight piece of a biarc, and the biarc construction between two points with
// given tangents. Plain geometry: no scene objects, 32-bit float arithmetic throughout.
#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec3;

struct Arc {
  Vec3 m_center{};
  Vec3 m_axis1{};  // from the centre to the start point
  Vec3 m_axis2{};  // in-plane axis perpendicular to m_axis1, scaled to the radius
  float m_radius = 0;  // 0: a straight piece
  float m_angle = 0;   // swept angle in radians, signed
  float m_arcLen = 0;
  bool m_left = false;  // side flag kept for the tools

  bool straight() const { return m_radius == 0.0f; }
};

// The two arcs from marker k to marker k+1.
struct ArcPair {
  Arc first;
  Arc second;
  float length() const { return first.m_arcLen + second.m_arcLen; }
};

namespace Biarc {
constexpr float kEpsilon = 0.0001f;

// Two arcs joining (p1, t1) to (p2, t2); t1 and t2 are unit tangents.
void Compute(const Vec3& p1, const Vec3& t1, const Vec3& p2, const Vec3& t2, Arc& arc1, Arc& arc2);
ArcPair Compute(const Vec3& p1, const Vec3& t1, const Vec3& p2, const Vec3& t2);

// The point at fraction f (0..1) of the pair's total length.
Vec3 Interpolate(const Arc& arc1, const Arc& arc2, float f);
inline Vec3 Interpolate(const ArcPair& pair, float f) { return Interpolate(pair.first, pair.second, f); }
}  // namespace Biarc

}  // namespace Kelvaro::Roadvex
