#pragma once
// Feeds the world-bending shader globals every frame, after all updates: the bend per axis, its
// origin (this object), the centre object, the falloff and the power of the distance.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {

class CurveController : public roadvex::platform::Component {
 public:
  float x = 0, y = 0, z = 0;
  float falloff = 0;
  roadvex::platform::Vec3 bendAmount{};
  roadvex::platform::Transform* center = nullptr;
  float power = 1;

 protected:
  void onStart() override;
  void onLateUpdate() override;

 private:
  std::string bendAmountId_, bendOriginId_, bendFalloffId_, powerId_, centerId_;
};

}  // namespace Kelvaro::Roadvex
