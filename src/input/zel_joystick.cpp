/*
 * Turns pointer events into the shared axis, the knob and base positions and a small state
 * machine. A press places the base under the finger and cancels a running fade, drags go through
 * UpdateJoystick, and a release starts FadeCR, which eases axis and knob back while opacity falls.
 * onLateUpdate moves the short-lived down and up states on.
 */
#include "input/zel_joystick.hpp"

#include <algorithm>

#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
// Both curves rise from 0 to 1, fast at first: at t = 0.5 the cubic gives 0.875 and the quint
// 0.96875.
float easeOutCubic(float t) {
  const float u = t - 1;
  return u * u * u + 1;
}
float easeOutQuint(float t) {
  const float w = t - 1;
  return w * w * w * w * w + 1;
}
}  // namespace

void ZelJoystick::onCreate() { _instance.reset(this); }

void ZelJoystick::onDestroy() {
  // A newer joystick may already have taken the slot, so only the registered one clears it.
  if (_instance.get() == this) _instance.reset();
}

void ZelJoystick::onStart() {
  setOpacity(0);
  if (UiRect* base = joystick.get()) maxRadius = base->sizeDelta().x * 0.5f;
}

void ZelJoystick::setOpacity(float alpha) {
  if (CanvasGroup* g = joyStickCanvas.get()) g->alpha = alpha;
}

Vec2 ZelJoystick::areaPoint(Vec2 screen) const {
  // Without a UiRect on this object the screen position is used unchanged.
  Vec2 local = screen;
  if (const UiRect* area = object().getComponent<UiRect>()) area->screenToLocal(screen, local);
  return local;
}

void ZelJoystick::UpdateJoystick(const PointerData& data) {
  UiRect* base = joystick.get();
  UiRect* k = knob.get();
  if (!base || !k) return;
  const Vec2 finger = areaPoint(data.position);
  Vec2 offset = finger - base->anchoredPosition();
  const float length = offset.length();
  if (maxRadius > 0 && length > maxRadius) {
    const Vec2 d = offset / length;
    // The base moves by the excess only: with radius 50 and an offset of 80 it shifts 30 toward
    // the finger, the knob stays 50 out and axis has length 1.
    base->setAnchoredPosition(base->anchoredPosition() + (offset - d * maxRadius));
    offset = d * maxRadius;
  }
  k->setAnchoredPosition(offset);
  axis = maxRadius > 0 ? offset / maxRadius : Vec2{};
}

void ZelJoystick::onPointerDown(const PointerData& data) {
  // Moved before UpdateJoystick measures the offset, so a press starts with the axis at zero.
  if (UiRect* base = joystick.get()) base->setAnchoredPosition(areaPoint(data.position));
  if (UiRect* k = knob.get()) k->setAnchoredPosition({0, 0});
  // A fade left running would go on lowering the opacity and overwriting axis during the new
  // touch.
  if (fade_) stopRoutine(fade_);
  fade_ = 0;
  setOpacity(1);
  UpdateJoystick(data);
  state = State::down;
  if (PointerDownEvent) PointerDownEvent();
}

void ZelJoystick::onDrag(const PointerData& data) {
  if (!data.dragging) return;
  UpdateJoystick(data);
  state = State::dragging;
  if (PointerDragEvent) PointerDragEvent(axis);
}

void ZelJoystick::onPointerUp(const PointerData& data) {
  UpdateJoystick(data);
  if (fade_) stopRoutine(fade_);
  fade_ = startRoutine(FadeCR());
  state = State::up;
  // axis still holds the release offset when this callback runs, since the fade's first step
  // leaves it unchanged.
  if (PointerUpEvent) PointerUpEvent();
}

void ZelJoystick::onLateUpdate() {
  switch (state) {
    case State::up: state = State::idle; break;
    // holding begins only after a late update without a drag, and PointerEvent is raised only in
    // that state; dragging lasts until the release.
    case State::down: state = State::holding; break;
    case State::holding:
      if (PointerEvent) PointerEvent();
      break;
    default: break;
  }
}

Routine ZelJoystick::FadeCR() {
  float t = 0;
  UiRect* k = knob.get();
  const Vec2 start = k ? k->anchoredPosition() : Vec2{};
  const Vec2 end{0, 0};  // the base's centre in the knob's coordinates
  const Vec2 startAxis = axis;
  for (;;) {
    if (t >= 1) {
      setOpacity(0);
      break;
    }
    setOpacity(1 - easeOutCubic(t));
    // Doubling t runs the spring at twice the pace of the fade: at t = 0.25 about 3% of the
    // release axis is left.
    const float e = easeOutQuint(std::clamp(2 * t, 0.0f, 1.0f));
    if (UiRect* kn = knob.get()) kn->setAnchoredPosition(start + (end - start) * e);
    axis = startAxis * (1 - e);
    co_await WaitEndOfFrame{};
    t = std::min(t + Time::unscaledDeltaTime() / fadeDuration, 1.0f);
  }
  // Zero means no fade is running, so the pointer handlers do not stop a finished routine.
  fade_ = 0;
}

}  // namespace Kelvaro::Roadvex
