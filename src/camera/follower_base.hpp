#pragma once
// Pins its object to a target's position plus an offset, after all per-frame updates and without
// smoothing; each axis can keep the object's own coordinate instead. Without a target set on the
// component it takes the player's car when that car is set up.
#include "camera/node_ref.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

class CarSteeringHandler;
enum class CarType;

class FollowerBase : public roadvex::platform::Component {
 public:
  ~FollowerBase() override = default;

  // Set on the component.
  float xOffset = 0.0f;
  float yOffset = 0.0f;
  float zOffset = 0.0f;
  bool useXAxis = true;
  bool useYAxis = true;
  bool useZAxis = true;
  float followSpeed = 2.0f;  // kept for the designers; the follower does not smooth
  roadvex::platform::Vec3 targetPos;
  roadvex::platform::Vec3 offset;
  NodeRef followTarget;

  // PlayerCarSetup: the player's car body becomes the target (the offset is left as it is).
  void ZelGameManagerOnPlayerCarSetup(CarSteeringHandler* steeringHandler, CarType carType);
  // offset := (xOffset, yOffset, zOffset).
  void UpdateOffset();

 protected:
  FollowerBase() = default;
  void onCreate() override;
  void onDestroy() override;
  void onLateUpdate() override;
};

}  // namespace Kelvaro::Roadvex
