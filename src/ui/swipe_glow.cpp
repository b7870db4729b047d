/*
 * Loops a tween across the button while the component is enabled: random pause, jump to the start,
 * sweep, fixed pause.
 */
#include "ui/swipe_glow.hpp"

#include "platform/core/engine_random.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/ui_rect.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void SwipeGlow::onEnable() { startRoutine(Sweep()); }

void SwipeGlow::onDisable() {
  // The tween runs apart from the routine, so a sweep caught midway is stopped here.
  if (tween_.isPlaying()) tween_.stop();
}

Routine SwipeGlow::Sweep() {
  for (;;) {
    co_await WaitSeconds{EngineRandom::range(0.5f, 1.0f)};
    UiRect* rect = object().getComponent<UiRect>();
    if (!rect) co_return;
    // The previous sweep left the rect at endPosition.
    rect->setAnchoredPosition(startPosition);
    tween_ = Tweens::anchoredPosition(*rect, endPosition, Duration);
    tween_.setEase(Ease).setTarget(&object());
    const TweenHandle running = tween_;
    co_await WaitUntil{[running] { return !running.isPlaying(); }};
    co_await WaitSeconds{WaitTime};
  }
}

}  // namespace Kelvaro::Roadvex
