#pragma once
// Level rotations for the cars: the yaw of a rotation and the rotation about the up axis alone,
// computed bit for bit as Quat::eulerAngles().y and Quat::euler(0, yaw, 0) are, without the work
// those do for the pitch and roll that a level car throws away (two arc functions, the sine and
// cosine of zero angles, two angle wraps).
#include "platform/core/math.hpp"

namespace roadvex::platform {
class Transform;
}

namespace Kelvaro::Roadvex {

// Equal to q.eulerAngles().y: degrees in [0, 360).
float EulerYaw(const roadvex::platform::Quat& q);
// Equal to Quat::euler(0, yawDegrees, 0).
roadvex::platform::Quat YawRotation(float yawDegrees);
// Keeps only the yaw of a transform's local rotation (pitch and roll set to zero), call after call:
// a rotation that is level already is not written again (the transform is not marked as moved),
// and the answer for the last rotation seen is kept, since a driving car's rotation often comes back
// unchanged.
class YawKeeper {
 public:
  void Apply(roadvex::platform::Transform& t);

 private:
  bool _known = false;
  roadvex::platform::Quat _seen, _level, _stored;
};

}  // namespace Kelvaro::Roadvex
