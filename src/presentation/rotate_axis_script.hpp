#pragma once
// Spins an object about an axis at a fixed rate from a random start angle.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

class RotateAxisScript : public roadvex::platform::Component {
 public:
  roadvex::platform::Vec3 axis{0, 1, 0};
  float speed = 300;  // degrees per second
  float angle = 0;

 protected:
  void onStart() override;
  void onUpdate() override;
};

}  // namespace Kelvaro::Roadvex
