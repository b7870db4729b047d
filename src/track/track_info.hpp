#pragma once
// The level's track: a cleaned, closed copy of the road midline and every query the cars make
// against it. Indices wrap modulo the point count; a negative index (after offsets) is out of range.
// Queries allocate nothing.
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec3;

class TrackInfo {
 public:
  explicit TrackInfo(const std::vector<Vec3>& roadMidline);

  std::int32_t startingLineIndex = 0;
  std::int32_t finishLineIndex = 0;
  std::vector<Vec3> midline;

  std::int32_t trackLength() const { return trackLength_; }
  void setTrackLength(std::int32_t v) { trackLength_ = v; }

  // Removes corner and fold-back points in place.
  static void CheckMidline(std::vector<Vec3>& aRoad);

  // Walks `index` toward the point nearest to `pos` on the ground plane, at most `maxSearch` steps;
  // true when `pos` is within the road (squared ground distance below roadWidth² + 100).
  bool FindIndexOnRoad(std::int32_t& index, const Vec3& pos, std::int32_t maxSearch) const;
  Vec3 GetMidlinePoint(std::int32_t index, float ahead) const;
  std::int32_t GetRecycledIndex(std::int32_t index, std::int32_t addition) const;
  // Half the unit direction of the segment ending `checkAheadInMeters` points ahead (zero when its
  // points coincide). `pos` does not enter the result.
  Vec3 GetRoadForward(std::int32_t index, const Vec3& pos, float checkAheadInMeters) const;
  bool IsStraightForNitro(const Vec3& carForward, std::int32_t index) const;
  Vec3 GetRoadDirection(std::int32_t index) const;
  // Signed ground-plane distance of `pos` from the midline point at `index`, across the road:
  // positive to the right of the road's direction there.
  float LateralOffset(std::int32_t index, const Vec3& pos) const;
  Vec3 GetRoadPosition(std::int32_t index) const;
  Vec3 FindNearGoalPos(std::int32_t dist, std::int32_t& index) const;
  Vec3 GetStartingLinePos() const;
  Vec3 GetFinishLinePos() const;

  // point(i): midline[i mod n]; throws std::out_of_range for a negative i or an empty midline.
  // Inline for the common in-range index: the cars' road searches call it hundreds of times a step.
  const Vec3& Point(std::int64_t i) const {
    if (i >= 0 && static_cast<std::uint64_t>(i) < midline.size()) return midline[static_cast<std::size_t>(i)];
    return WrappedPoint(i);
  }

 private:
  const Vec3& WrappedPoint(std::int64_t i) const;
  std::int32_t trackLength_ = 0;
};

// v / |v|, or zero when |v| is at most 0.00001.
Vec3 Unit3(const Vec3& v);
// (a.x − b.x)² + (a.z − b.z)²
inline float SquareDistanceXZ(const Vec3& a, const Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

}  // namespace Kelvaro::Roadvex
