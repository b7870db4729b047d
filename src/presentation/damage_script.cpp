/*
 * Animates a health pop-up and an attack marker with four routines. Hit() starts the fill, the
 * rise and the bounce together; they share health, which the fill moves towards its target and the
 * bounce also draws. isMoving and isChanging order the rise and its fade, and the stored routine
 * ids let a new hit or Attack() stop what is still running.
 */
#include "presentation/damage_script.hpp"

#include <algorithm>

#include "game/zel_lerp.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
// One step of an ease over `seconds` of game time: the normalised time after this frame.
float advance(float t, float seconds) { return std::min(1.0f, t + Time::deltaTime() / seconds); }

void setActive(const Ref<UiRect>& rect, bool on) {
  if (UiRect* r = rect.get()) r->object().setActive(on);
}
}  // namespace

void DamageScript::onStart() {
  setActive(attack, false);
  setActive(bg, false);
}

void DamageScript::onUpdate() {
  // Undoes any turn taken over from a parent, and writes only when there is one.
  if (transform().rotation() != Quat::identity()) transform().setRotation(Quat::identity());
}

void DamageScript::showFill() {
  if (Image* f = fillImage.get()) f->setFillAmount(health);
}

void DamageScript::Hit(float newHealth) {
  // The pop-up is hidden until the first hit; it has to show to rise and fade.
  setActive(bg, true);
  if (fill_) stopRoutine(fill_);
  fill_ = startRoutine(FillRoutine(newHealth));
  // A rise still under way is kept, so quick hits don't throw the pop-up back to its start.
  if (!isMoving) {
    // A rise still fading out from the last hit gives way to the new one.
    if (rise_) stopRoutine(rise_);
    rise_ = startRoutine(RiseRoutine());
  }
  if (bounce_) stopRoutine(bounce_);
  bounce_ = startRoutine(BounceRoutine());
}

void DamageScript::Attack(bool attackOn) {
  if (pulse_) stopRoutine(pulse_);
  pulse_ = 0;
  setActive(attack, attackOn);
  if (attackOn) pulse_ = startRoutine(PulseRoutine());
}

Routine DamageScript::FillRoutine(float target) {
  isChanging = true;
  // Starts from the health shown now, so a fill cut short by another hit goes on from where it
  // stopped.
  const float start = health;
  co_await WaitSeconds{0.25f};
  for (float t = 0; t < 1;) {
    // With frames of 0.02 s each step adds 0.04, so the ease takes about 25 frames; the cap at 1
    // ends it exactly on the target.
    t = advance(t, 0.5f);
    health = ZelLerp::EaseOutCubic(start, target, t, 1.0f);
    showFill();
    co_await WaitEndOfFrame{};
  }
  if (Image* f = fillImage.get()) f->setFillAmount(target);
  isChanging = false;
  fill_ = 0;
}

Routine DamageScript::RiseRoutine() {
  isMoving = true;
  if (CanvasGroup* g = canvas.get()) g->alpha = 1;
  for (float t = 0; t < 1;) {
    t = advance(t, 1.5f);
    if (UiRect* r = bg.get()) r->setAnchoredPosition({0, ZelLerp::EaseOutCubic(0.0f, 40.0f, t, 1.0f)});
    co_await WaitEndOfFrame{};
  }
  if (UiRect* r = bg.get()) r->setAnchoredPosition({0, 40});
  // From here a new hit may restart the rise. The fade waits for the fill: a hit 1.0 s into the
  // rise ends its fill at about 1.0 + 0.25 + 0.5 = 1.75 s, and the fade starts then instead of at
  // 1.5 s.
  isMoving = false;
  while (isChanging) co_await NextFrame{};
  for (float t = 0; t < 1;) {
    t = advance(t, 0.5f);
    if (CanvasGroup* g = canvas.get()) g->alpha = ZelLerp::EaseInCubic(1.0f, 0.0f, t, 1.0f);
    co_await WaitEndOfFrame{};
  }
  if (CanvasGroup* g = canvas.get()) g->alpha = 0;
  rise_ = 0;
}

Routine DamageScript::BounceRoutine() {
  for (float t = 0; t < 1;) {
    t = advance(t, 0.5f);
    const float s = ZelLerp::EaseOutBounce(1.5f, 1.0f, t, 1.0f);
    if (UiRect* r = bg.get()) r->transform().setLocalScale({s, s, s});
    showFill();
    co_await WaitEndOfFrame{};
  }
  // Cleared at the end so that the next Hit() doesn't stop a routine that has already finished.
  bounce_ = 0;
}

Routine DamageScript::PulseRoutine() {
  // Runs until Attack() stops it; each round grows the marker from 1.0 to 1.2 in 0.25 s and then
  // starts again from 1.0.
  for (;;) {
    for (float t = 0; t < 1;) {
      t = advance(t, 0.25f);
      const float s = ZelLerp::EaseInCubic(1.0f, 1.2f, t, 1.0f);
      if (UiRect* r = attack.get()) r->transform().setLocalScale({s, s, s});
      co_await WaitEndOfFrame{};
    }
  }
}

}  // namespace Kelvaro::Roadvex
