#pragma once
// The road controller: sits next to the road component, makes it build its midline once when the
// level loads, wraps the midline in the level's TrackInfo and publishes the road width used by the
// on-road test. Also answers a few road queries of its own.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/routine.hpp"
#include "track/track_info.hpp"

namespace roadvex::platform {
class Transform;
class SceneObject;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

class Vialith;

class VialithController : public roadvex::platform::Component {
 public:
  // Road width for the on-road test of FindIndexOnRoad; one value for the whole process.
  static inline float roadWidth = 8.0f;
  // Physics layers of the road surfaces hit by GetRoadRotation and IsRoadFlat (layers 6 and 8).
  static constexpr std::uint32_t kRoadSurfaceMask = 320;

  std::shared_ptr<TrackInfo> currentTrackInfo;
  std::vector<Vec3> startingPositions;
  std::int32_t distanceToMidpoint = 4;
  std::int32_t amountOfOpponents = 0;

  Vialith* vialith() const;
  // The cached midline; built by the road (resolution 1, not forced) when missing or empty.
  const std::vector<Vec3>& roadMidline();
  std::int32_t midLineLength() { return static_cast<std::int32_t>(roadMidline().size()); }
  void Setup();

  bool FindIndexOnRoad(std::int32_t& index, const Vec3& pos, std::int32_t maxSearch) const {
    return currentTrackInfo->FindIndexOnRoad(index, pos, maxSearch);
  }
  Vec3 GetMidlinePoint(std::int32_t index, float ahead) const { return currentTrackInfo->GetMidlinePoint(index, ahead); }
  bool IsStraightForNitro(const Vec3& carForward, std::int32_t index) const {
    return currentTrackInfo->IsStraightForNitro(carForward, index);
  }
  Vec3 GetRoadForward(std::int32_t index, const Vec3& pos, float checkAheadInMeters) const {
    return currentTrackInfo->GetRoadForward(index, pos, checkAheadInMeters);
  }
  Vec3 GetRoadDirection(std::int32_t index) const { return currentTrackInfo->GetRoadDirection(index); }

  // The road surface's orientation at point(index): looks along the road with the surface normal
  // as up; identity when no road surface lies under the point.
  roadvex::platform::Quat GetRoadRotation(std::int32_t index) const;
  // Whether the road surface around point(index) (its centre and eight points 5 units away) is
  // level within 0.07 units.
  bool IsRoadFlat(std::int32_t index) const;

  roadvex::platform::SceneObject* AddDebugSphere(const Vec3& pos, float radius, const roadvex::platform::Color& color);
  void DoStartTargetAnimate(roadvex::platform::Transform* target, float distance, float duration);
  roadvex::platform::Routine StartCamFollowTarget_CO(roadvex::platform::Transform* transform, float distance,
                                                     float duration);

 protected:
  void onCreate() override;

 private:
  std::vector<Vec3> _roadMidline;
};

}  // namespace Kelvaro::Roadvex
