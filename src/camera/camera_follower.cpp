/*
 * Switches the target and refreshes the offset that FollowerBase adds when following.
 */
#include "camera/camera_follower.hpp"

#include "platform/render/camera.hpp"

namespace Kelvaro::Roadvex {

void CameraFollower::AssignTarget(roadvex::platform::Transform* target) {
  followTarget = target;
  UpdateOffset();
}

}  // namespace Kelvaro::Roadvex
