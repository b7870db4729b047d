/*
 * Each enabled axis runs its own endless chain: finishing MoveToEnd starts MoveToStart, which
 * starts MoveToEnd again with no delay. Both legs aim at points worked out from startPosition,
 * saved before the first tween, so errors do not add up over many loops.
 */
#include "presentation/looping_movement.hpp"

#include <algorithm>

#include "presentation/decor_random.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
float component(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }
}  // namespace

float PercentMultiplier::GetRandom() const { return DecorRandom::Range(1 - maxPercentSubtracted, 1 + maxPercentAdded); }

// The returned pointers refer to this component's own fields, so the result is valid only while
// the component lives.
LoopingMovement::AxisLoop LoopingMovement::axisLoop(int axis) const {
  switch (axis) {
    case 0: return {enableLoopX, moveDistanceX, loopDurationX, &easeCurveX, &durationVariationX};
    case 1: return {enableLoopY, moveDistanceY, loopDurationY, &easeCurveY, &durationVariationY};
    default: return {enableLoopZ, moveDistanceZ, loopDurationZ, &easeCurveZ, &durationVariationZ};
  }
}

void LoopingMovement::onCreate() {
  startPosition = transform().position();
  // One delay is drawn for all three axes so they set off together. The clamp covers odd settings:
  // a minimum of 3 with a maximum of 1 gives 1, and a negative delay becomes 0.
  const float delay = std::clamp(DecorRandom::Range(minStartDelay, maxStartDelay), 0.0f, std::max(0.0f, maxStartDelay));
  for (int axis = 0; axis < 3; ++axis) {
    const AxisLoop a = axisLoop(axis);
    if (a.enabled && a.distance != 0 && a.duration > 0) MoveToEnd(axis, delay);
  }
}

void LoopingMovement::MoveToEnd(int axis, float delay) {
  const AxisLoop a = axisLoop(axis);
  // Each leg takes half the loop time multiplied by a fresh random factor. With a duration of 5
  // and the default variation of 0.1 both ways, a leg lasts 2.25 to 2.75.
  Tweens::moveAxis(transform(), static_cast<Axis>(axis), component(startPosition, axis) + a.distance,
                   a.duration * 0.5f * a.variation->GetRandom())
      .setEase(*a.ease)
      .setDelay(delay)
      .setTarget(&object())
      .onComplete([this, axis] { MoveToStart(axis); });
}

void LoopingMovement::MoveToStart(int axis) {
  const AxisLoop a = axisLoop(axis);
  Tweens::moveAxis(transform(), static_cast<Axis>(axis), component(startPosition, axis),
                   a.duration * 0.5f * a.variation->GetRandom())
      .setEase(*a.ease)
      .setTarget(&object())
      .onComplete([this, axis] { MoveToEnd(axis, 0); });
}

// The completion callbacks hold a bare pointer to this component, so its tweens must not complete
// after it is gone.
void LoopingMovement::onDestroy() { Tweens::stopAll(); }

}  // namespace Kelvaro::Roadvex
