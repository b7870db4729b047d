#pragma once
// A follower that carries a camera (a minimap or effect camera) and can be pointed at any target.
#include "camera/follower_base.hpp"
#include "platform/core/engine_object.hpp"

namespace roadvex::platform {
class Camera;
class Transform;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

class CameraFollower : public FollowerBase {
 public:
  // Set on the component.
  roadvex::platform::Ref<roadvex::platform::Camera> Camera;

  // followTarget := target, then offset := (xOffset, yOffset, zOffset).
  void AssignTarget(roadvex::platform::Transform* target);
};

}  // namespace Kelvaro::Roadvex
