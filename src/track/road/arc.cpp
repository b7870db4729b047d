#include "track/road/arc.hpp"

#include <cmath>

namespace Kelvaro::Roadvex::Biarc {

namespace {

constexpr float kPiF = 3.14159265358979323846f;
constexpr float kMaxRadiusPerChord = 1000.0f;

// Centre, radius and swept angle of the piece from end point p with tangent tau toward the
// connection point (m = connection - p).
void solvePiece(const Vec3& p, const Vec3& tau, const Vec3& m, Vec3& center, float& radius, float& angle) {
  const Vec3 normal = Vec3::cross(m, tau);
  const Vec3 a = Vec3::cross(tau, normal);
  const float am = Vec3::dot(a, m);
  const float den = 2.0f * am;
  if (std::fabs(den) < kEpsilon) {
    center = p + m / 2.0f;
    radius = 0.0f;
    angle = 0.0f;
    return;
  }
  const float s = Vec3::dot(m, m) / den;
  // A piece whose radius is over 1000 times its chord bulges less than a float evaluation of the
  // arc about its far-off centre errs, and its angle rounds to 0: it is straight. (Two markers
  // 200 km apart with one heading gave an arc of length 0, and so no midline at all.)
  if (std::fabs(s) * a.length() > kMaxRadiusPerChord * m.length()) {
    center = p + m / 2.0f;
    radius = 0.0f;
    angle = 0.0f;
    return;
  }
  center = p + a * s;
  radius = std::fabs(s * a.length());
  if (radius < kEpsilon) {
    angle = 0.0f;
    return;
  }
  const Vec3 c1 = (p - center) / radius;
  const Vec3 c2 = c1 + m / radius;
  // Rounding can push the cosine a hair past 1; acos would then give NaN.
  const float cosine = std::fmax(-1.0f, std::fmin(1.0f, Vec3::dot(c1, c2)));
  angle = std::acos(cosine);
  if (am < 0.0f) angle = -angle;
}

}  // namespace

void Compute(const Vec3& p1, const Vec3& t1, const Vec3& p2, const Vec3& t2, Arc& arc1, Arc& arc2) {
  arc1 = Arc{};
  arc2 = Arc{};
  const Vec3 v = p2 - p1;
  const float vv = Vec3::dot(v, v);
  if (vv < kEpsilon) {
    arc1.m_center = arc2.m_center = p1;
    arc1.m_axis1 = arc1.m_axis2 = v;
    arc2.m_axis1 = arc2.m_axis2 = v;
    return;
  }
  const Vec3 t = t1 + t2;
  const float vt = Vec3::dot(v, t);
  const float denominator = 2.0f * (1.0f - Vec3::dot(t1, t2));
  float d;
  if (denominator < kEpsilon) {
    const float vt2 = Vec3::dot(v, t2);
    if (std::fabs(vt2) < kEpsilon) {
      // Parallel tangents perpendicular to v: two semicircles.
      const float r = std::sqrt(vv) / 4.0f;
      const Vec3 axis2 = Vec3::cross(Vec3::cross(v, t2), v) * (r / vv);
      arc1.m_center = p1 + v / 4.0f;
      arc1.m_radius = r;
      arc1.m_axis1 = -v / 4.0f;
      arc1.m_axis2 = axis2;
      arc1.m_angle = kPiF;
      arc1.m_arcLen = kPiF * r;
      arc2.m_center = p2 - v / 4.0f;
      arc2.m_radius = r;
      arc2.m_axis1 = v / 4.0f;
      arc2.m_axis2 = -axis2;
      arc2.m_angle = kPiF;
      arc2.m_arcLen = kPiF * r;
      return;
    }
    d = vv / (4.0f * vt2);
  } else {
    d = (-vt + std::sqrt(vt * vt + denominator * vv)) / denominator;
  }

  const Vec3 pm = (p1 + p2 + (t1 - t2) * d) * 0.5f;

  const Vec3 m1 = pm - p1;
  const Vec3 m2 = pm - p2;
  Vec3 c1, c2;
  float r1, r2, a1, a2;
  solvePiece(p1, t1, m1, c1, r1, a1);
  solvePiece(p2, t2, m2, c2, r2, a2);

  if (d < 0.0f) {
    // The connection point lies behind: take the long way round.
    a1 = (a1 >= 0.0f ? 2.0f * kPiF : -2.0f * kPiF) - a1;
    a2 = (a2 >= 0.0f ? 2.0f * kPiF : -2.0f * kPiF) - a2;
  }

  arc1.m_center = c1;
  arc1.m_radius = r1;
  arc1.m_axis1 = p1 - c1;
  arc1.m_axis2 = t1 * r1;
  arc1.m_angle = a1;
  arc1.m_arcLen = r1 == 0.0f ? m1.length() : std::fabs(r1 * a1);

  arc2.m_center = c2;
  arc2.m_radius = r2;
  arc2.m_axis1 = p2 - c2;
  arc2.m_axis2 = t2 * (-r2);
  arc2.m_angle = a2;
  arc2.m_arcLen = r2 == 0.0f ? m2.length() : std::fabs(r2 * a2);
}

ArcPair Compute(const Vec3& p1, const Vec3& t1, const Vec3& p2, const Vec3& t2) {
  ArcPair pair;
  Compute(p1, t1, p2, t2, pair.first, pair.second);
  return pair;
}

Vec3 Interpolate(const Arc& arc1, const Arc& arc2, float f) {
  const float len1 = arc1.m_arcLen;
  const float len2 = arc2.m_arcLen;
  const float s = f * (len1 + len2);
  if (s < len1) {
    if (len1 < kEpsilon) return arc1.m_center + arc1.m_axis1;
    const float u = s / len1;
    if (arc1.m_radius == 0.0f) return arc1.m_center + arc1.m_axis1 * (1.0f - 2.0f * u);
    return arc1.m_center + arc1.m_axis1 * std::cos(u * arc1.m_angle) + arc1.m_axis2 * std::sin(u * arc1.m_angle);
  }
  if (len2 < kEpsilon) {
    if (len1 < kEpsilon) return arc1.m_center + arc1.m_axis2;
    // The second piece is empty: the pair ends where the first piece ends.
    if (arc1.m_radius == 0.0f) return arc1.m_center - arc1.m_axis1;
    return arc1.m_center + arc1.m_axis1 * std::cos(arc1.m_angle) + arc1.m_axis2 * std::sin(arc1.m_angle);
  }
  const float u = (s - len1) / len2;
  if (arc2.m_radius == 0.0f) return arc2.m_center + arc2.m_axis1 * (2.0f * u - 1.0f);
  const float a = (1.0f - u) * arc2.m_angle;
  return arc2.m_center + arc2.m_axis1 * std::cos(a) + arc2.m_axis2 * std::sin(a);
}

}  // namespace Kelvaro::Roadvex::Biarc
