/*
 * Derives a marker's place and heading from its transform on each call and stores nothing.
 */
#include "track/road/marker.hpp"

#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {

float Marker::heading() const { return NormalizeHeading(transform().eulerAngles().y); }

Vec3 Marker::roadPosition() const {
  const Vec3 p = transform().position();
  return {p.x, 0.0f, p.z};
}

Vec3 Marker::roadDirection() const { return pose().roadDirection(); }

// Keeps the height in position, unlike roadPosition, and takes right from the transform instead of
// deriving it from the yaw.
MarkerPose Marker::pose() const {
  MarkerPose p;
  p.position = transform().position();
  p.yaw = heading();
  p.right = transform().right();
  return p;
}

}  // namespace Kelvaro::Roadvex
