/*
 * Turns road markers into a chain of biarcs and the chain into midline points on the ground.
 * BuildChain joins neighbouring markers, MidlineStep settles the spacing, and SampleMidline walks
 * the chain after CheckSampleCount has bounded the number of points. Unusable spacings and
 * oversized roads end in a Failure.
 */
#include "track/road/road_geometry.hpp"

#include <cmath>

#include "platform/core/failure.hpp"
#include "track/road/terrain_tools.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Failure;
using roadvex::platform::kDeg2Rad;

float NormalizeHeading(float degrees) {
  float h = std::fmod(degrees, 360.0f);
  if (h < 0.0f) h += 360.0f;
  // Adding 360 to a tiny negative such as -0.000001 rounds to 360 in float, which lies outside [0,
  // 360).
  if (h >= 360.0f) h = 0.0f;
  return h;
}

Vec3 MarkerPose::roadDirection() const {
  const float a = yaw * kDeg2Rad;
  return {std::cos(a), 0.0f, -std::sin(a)};
}

MarkerPose MarkerPose::FromYaw(const Vec3& position, float yawDegrees) {
  MarkerPose p;
  p.position = position;
  p.yaw = NormalizeHeading(yawDegrees);
  p.right = p.roadDirection();
  return p;
}

namespace RoadGeometry {

std::vector<ArcPair> BuildChain(const std::vector<MarkerPose>& markers, bool closed, double& total) {
  std::vector<ArcPair> chain;
  total = 0.0;
  const std::size_t count = markers.size();
  if (count < 2) return chain;
  // Four markers make three pieces, or four when closed, the last running back to marker 0.
  const std::size_t pieces = closed ? count : count - 1;
  chain.reserve(pieces);
  for (std::size_t k = 0; k < pieces; ++k) {
    const MarkerPose& a = markers[k];
    const MarkerPose& b = markers[k + 1 == count ? 0 : k + 1];
    const Vec3 p1 = a.roadPosition(), t1 = a.roadDirection();
    const Vec3 p2 = b.roadPosition(), t2 = b.roadDirection();
    ArcPair pair = Biarc::Compute(p1, t1, p2, t2);
    const Vec3& c1 = pair.first.m_center;
    const Vec3 r1 = a.right;
    pair.first.m_left = r1.x * (c1.z - p1.z) - r1.z * (c1.x - p1.x) < 0.0f && pair.first.m_radius != 0.0f;
    const Vec3& c2 = pair.second.m_center;
    // The negated axis and the reversed comparison cancel out, so m_left means the same side for
    // both pieces: with right = (1, 0, 0), a centre at lower z than its marker sets it.
    const Vec3 r2 = -b.right;
    pair.second.m_left = r2.x * (c2.z - p2.z) - r2.z * (c2.x - p2.x) > 0.0f && pair.second.m_radius != 0.0f;
    total += static_cast<double>(pair.first.m_arcLen) + static_cast<double>(pair.second.m_arcLen);
    chain.push_back(pair);
  }
  return chain;
}

float MidlineStep(float resolution, float length) {
  // Automatic spacing: a length of 1000 gives 2, while 60 would give 0.12 and is raised to 0.3.
  if (resolution == -1.0f) return std::fmax(length / 500.0f, 0.3f);
  if (!(resolution > 0.0f) || !std::isfinite(resolution))
    throw Failure("midline resolution must be a positive number or -1, got {0}", resolution);
  return resolution;
}

std::size_t CheckSampleCount(const std::vector<ArcPair>& chain, float step, const char* what) {
  double length = 0.0, count = 0.0;
  for (const ArcPair& pair : chain) {
    const double l = static_cast<double>(pair.first.m_arcLen) + static_cast<double>(pair.second.m_arcLen);
    length += l;
    count += l / static_cast<double>(step) + 3.0;  // the samples, a joint and the end marker
  }
  // The negated test makes a NaN count fail too, and it comes before the cast, which is undefined
  // for values that do not fit.
  if (!(count <= static_cast<double>(kMaxRoadSamples)))
    throw Failure("the {0} of a road {1} units long would hold about {2} points at {3} units apart, more than {4}; use "
                  "a larger spacing or a shorter road",
                  what, length, count, step, kMaxRoadSamples);
  return static_cast<std::size_t>(count);
}

void SampleMidline(const std::vector<ArcPair>& chain, float step, std::vector<Vec3>& out) {
  // Throws before out is cleared, so a refused road leaves the old points in place.
  const std::size_t expected = CheckSampleCount(chain, step, "midline");
  out.clear();
  out.reserve(expected);
  float f = 0.0f;
  // The very first sample (marker 0 itself) has no point before it and is left out; every later
  // one is kept, wherever it lies.
  bool hasPrevious = false;
  for (const ArcPair& pair : chain) {
    const float total = pair.first.m_arcLen + pair.second.m_arcLen;
    // Two markers on the same ground spot: the previous marker's point already stands there, and
    // the running fraction is kept for the biarcs that follow.
    if (total < Biarc::kEpsilon) continue;
    // f is a fraction of the current biarc and can run well past 1: a step of 25 on a length of 10
    // carries 1.5 over, so the next biarc adds only its end point.
    if (f < 1.0f) {
      const float inc = step / total;
      do {
        const Vec3 q = TerrainTools::GetGroundPosition(Biarc::Interpolate(pair, f));
        if (hasPrevious) out.push_back(q);
        hasPrevious = true;
        const float next = f + inc;
        // An increment too small to change f in float would otherwise loop forever.
        if (next == f) throw Failure("midline step {0} is too small for a biarc of length {1}", step, total);
        f = next;
      } while (f < 1.0f);
    }
    // The end of each sampled biarc is added exactly, so the midline meets the marker there
    // whatever the step.
    out.push_back(TerrainTools::GetGroundPosition(Biarc::Interpolate(pair, 1.0f)));
    f -= 1.0f;
  }
}

}  // namespace RoadGeometry
}  // namespace Kelvaro::Roadvex
