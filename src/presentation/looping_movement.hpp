#pragma once
// Moves an object back and forth along x, y and z with eased tweens whose half-durations vary a
// little at random. Destroying a looping object stops every running tween of the game.
#include <array>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/ui/tween.hpp"

namespace Kelvaro::Roadvex {

struct PercentMultiplier {
  float maxPercentSubtracted = 0.1f;
  float maxPercentAdded = 0.1f;
  // A factor in [1 - maxPercentSubtracted, 1 + maxPercentAdded].
  float GetRandom() const;
};

class LoopingMovement : public roadvex::platform::Component {
 public:
  float minStartDelay = 0;
  float maxStartDelay = 0;
  bool enableLoopX = false, enableLoopY = false, enableLoopZ = false;
  roadvex::platform::EaseFunction easeCurveX = roadvex::platform::Ease::inOutSine;
  roadvex::platform::EaseFunction easeCurveY = roadvex::platform::Ease::inOutSine;
  roadvex::platform::EaseFunction easeCurveZ = roadvex::platform::Ease::inOutSine;
  float moveDistanceX = 4, moveDistanceY = 2, moveDistanceZ = 2;
  float loopDurationX = 5, loopDurationY = 2.5f, loopDurationZ = 2.5f;
  PercentMultiplier durationVariationX, durationVariationY, durationVariationZ;
  roadvex::platform::Vec3 startPosition{};

 protected:
  void onCreate() override;
  void onDestroy() override;

 private:
  struct AxisLoop {
    bool enabled;
    float distance, duration;
    const roadvex::platform::EaseFunction* ease;
    const PercentMultiplier* variation;
  };
  AxisLoop axisLoop(int axis) const;
  void MoveToEnd(int axis, float delay);
  void MoveToStart(int axis);
};

}  // namespace Kelvaro::Roadvex
