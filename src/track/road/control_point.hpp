#pragma once
// One point of a road's elevation profile, with the Bézier data of the span that starts at it
// (x = distance along the road, y = height, z = 0).
#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec3;

struct ControlPoint {
  ControlPoint() = default;
  ControlPoint(const Vec3& position_, bool marker_, float distance_, float leftTilt_, float rightTilt_,
               float heightOffset_)
      : position(position_), marker(marker_), distance(distance_), leftTilt(leftTilt_), rightTilt(rightTilt_),
        heightOffset(heightOffset_) {}

  Vec3 position{};
  bool marker = false;
  float distance = 0;
  float leftTilt = 0;
  float rightTilt = 0;
  float heightOffset = 0;
  Vec3 p1{}, c1{}, c2{}, p2{};
};

}  // namespace Kelvaro::Roadvex
