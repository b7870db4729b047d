#pragma once
// The scene-free half of the road builder: marker poses in, biarc chain and midline out. The road
// component feeds it from its marker objects; tools feed it straight from road data.
#include <vector>

#include "platform/core/math.hpp"
#include "track/road/arc.hpp"

namespace Kelvaro::Roadvex {

struct MarkerPose {
  Vec3 position{};   // world position
  float yaw = 0;     // heading in degrees, [0, 360)
  Vec3 right{1, 0, 0};  // the marker's own +x axis in the world (pitch and roll included)

  // World position with y = 0.
  Vec3 roadPosition() const { return {position.x, 0.0f, position.z}; }
  // The +x axis turned by the heading: (cos, 0, -sin).
  Vec3 roadDirection() const;
  static MarkerPose FromYaw(const Vec3& position, float yawDegrees);
};

// Heading wrapped into [0, 360).
float NormalizeHeading(float degrees);

namespace RoadGeometry {

// Biarcs from marker k to k+1 (and from the last back to marker 0 when closed), with their side
// flags set. `total` receives the summed length, added up in double precision.
std::vector<ArcPair> BuildChain(const std::vector<MarkerPose>& markers, bool closed, double& total);

// Most samples one midline or base mesh may hold (a road of 4000 km at one per unit); asking for
// more throws Failure before anything is allocated.
constexpr std::size_t kMaxRoadSamples = 4000000;

// Samples the chain gives at `step` units apart (an upper estimate); throws Failure naming
// `what` when it is over kMaxRoadSamples.
std::size_t CheckSampleCount(const std::vector<ArcPair>& chain, float step, const char* what);

// Spacing of the midline samples for a requested resolution: −1 picks max(length / 500, 0.3).
// Throws Failure for a resolution that is neither −1 nor a finite positive number.
float MidlineStep(float resolution, float length);

// Samples the chain every `step` units, each point dropped onto the ground (replaces `out`).
// The first sample (marker 0 itself) is left out; each biarc is closed by its end marker's point.
// Throws Failure when the road would give more than kMaxRoadSamples points.
void SampleMidline(const std::vector<ArcPair>& chain, float step, std::vector<Vec3>& out);

}  // namespace RoadGeometry

}  // namespace Kelvaro::Roadvex
