/*
 * Change records a target and starts two routines that run side by side. Fill waits, then moves
 * health toward endHealth, while Bounce scales the background and repaints whatever health
 * currently is. Both share health, and only Fill writes it while they run.
 */
#include "presentation/heart_script.hpp"

#include <algorithm>

#include "game/zel_lerp.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void HeartScript::showFill(float amount) {
  if (Image* fill = fillImage.get()) fill->setFillAmount(amount);
}

void HeartScript::Change(float newHealth) {
  // Repeating the current target must not restart an animation that is already heading there.
  if (newHealth == endHealth) return;
  endHealth = newHealth;
  // The old routines stop first, or two fills would write health at once. A stopped fill leaves
  // health part-way, and the next one eases on from that value.
  if (fillRoutine_) stopRoutine(fillRoutine_);
  if (bounceRoutine_) stopRoutine(bounceRoutine_);
  fillRoutine_ = bounceRoutine_ = 0;
  if (!isActiveAndEnabled()) {
    // An inactive heart shows the value at once; it has no frames to ease over.
    health = endHealth;
    showFill(health);
    return;
  }
  fillRoutine_ = startRoutine(Fill());
  bounceRoutine_ = startRoutine(Bounce());
}

Routine HeartScript::Fill() {
  const float start = health;
  co_await WaitSeconds{fillDelay};
  for (float t = 0; t < fillDuration;) {
    health = ZelLerp::EaseOutCubic(start, endHealth, t / fillDuration, 1);
    showFill(health);
    co_await WaitEndOfFrame{};
    // Clamping ends the loop exactly at the duration, and the final value is then set outside it.
    t = std::min(fillDuration, t + Time::deltaTime());
  }
  health = endHealth;
  showFill(endHealth);
  fillRoutine_ = 0;
}

Routine HeartScript::Bounce() {
  if (Canvas* layer = sort.get()) layer->sortOrder = bounceSortOrder;
  for (float t = 0; t < bounceDuration;) {
    // The scale jumps to 1.5 and bounces down to 1 as the time ratio runs from 0 to 1.
    const float s = ZelLerp::EaseOutBounce(1.5f, 1.0f, t / bounceDuration, 1);
    if (UiRect* r = bg.get()) r->transform().setLocalScale({s, s, s});
    showFill(health);
    co_await WaitEndOfFrame{};
    t = std::min(bounceDuration, t + Time::deltaTime());
  }
  if (UiRect* r = bg.get()) r->transform().setLocalScale({1, 1, 1});
  if (Canvas* layer = sort.get()) layer->sortOrder = 0;
  bounceRoutine_ = 0;
}

}  // namespace Kelvaro::Roadvex
