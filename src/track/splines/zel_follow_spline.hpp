#pragma once
// Moves its object along a ZelSplineScript's curve, once per duration, wrapping or ping-ponging.
#include "game/zel_lerp.hpp"
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

class ZelSplineScript;

class ZelFollowSpline : public roadvex::platform::Component {
 public:
  ZelSplineScript* spline = nullptr;
  float time = 0.0f;
  float offsetTime = 0.0f;
  float duration = 1.0f;
  bool pingPong = false;
  float dir = 1.0f;
  Lerp lerpType = Lerp::LinearTween;
  roadvex::platform::Vec3 curveEuler{};
  roadvex::platform::Vec3 offset{};

  // Advances `time` by dt and places the object.
  void Advance(float dt);
  // The time step alone: time moves by dir * dt / duration, then wraps (or reflects with pingPong).
  static void Step(float& time, float& dir, float dt, float duration, bool pingPong);

 protected:
  void onStart() override;
  void onUpdate() override;
};

}  // namespace Kelvaro::Roadvex
