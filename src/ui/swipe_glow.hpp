#pragma once
// The glint that sweeps over an affordable upgrade button while its object is enabled.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/ui/tween.hpp"

namespace Kelvaro::Roadvex {

class SwipeGlow : public roadvex::platform::Component {
 public:
  roadvex::platform::Vec2 startPosition{-400, 0};
  roadvex::platform::Vec2 endPosition{400, 0};
  float Duration = 0.5f;
  float WaitTime = 1.0f;
  roadvex::platform::EaseFunction Ease = roadvex::platform::Ease::inOutQuad;

  roadvex::platform::Routine Sweep();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  roadvex::platform::TweenHandle tween_;
};

}  // namespace Kelvaro::Roadvex
