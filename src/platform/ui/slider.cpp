/*
 * Keeps a value in a range and mirrors it into the anchors of the fill and handle. Value changes
 * end in setValueWithoutNotify, which clamps and then refreshes; setValue adds the event. Pointer
 * input is turned into a fraction of the rectangle and takes the same path.
 */
#include "platform/ui/slider.hpp"

#include <cmath>

#include "platform/core/scene_object.hpp"
#include "platform/ui/canvas.hpp"

namespace roadvex::platform {

float Slider::clampValue(float v) const {
  // The bounds may be given in either order, so they are sorted before clamping.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = fmath::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero. A reversed one works: from 10 to 0, the value 4 gives -6
  // / -10 = 0.6.
  if (max_ == min_) return 0;
  return fmath::clamp01((value_ - min_) / (max_ - min_));
}

void Slider::setRange(float min, float max) {
  min_ = min;
  max_ = max;
  // Fits the old value into the new range, which can raise the event.
  setValue(value_);
}

void Slider::setValue(float v) {
  const float old = value_;
  setValueWithoutNotify(v);
  // Compared after clamping and rounding, so a drag within one whole step raises nothing. The
  // widgets are already refreshed when listeners run.
  if (value_ != old) onValueChanged.raise(value_);
}

void Slider::setValueWithoutNotify(float v) {
  value_ = clampValue(v);
  refresh();
}

void Slider::refresh() {
  const float n = normalizedValue();
  const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  if (UiRect* fill = fillRect.get()) {
    Vec2 lo{0, 0}, hi{1, 1};
    float& a = vertical ? lo.y : lo.x;
    float& b = vertical ? hi.y : hi.x;
    // At 0.3 a reversed fill spans 0.7 to 1, a normal one 0 to 0.3.
    if (reversed) a = 1 - n;
    else b = n;
    fill->setAnchors(lo, hi);
  }
  if (UiRect* handle = handleRect.get()) {
    const float at = reversed ? 1 - n : n;
    handle->setAnchors(vertical ? Vec2{0, at} : Vec2{at, 0}, vertical ? Vec2{1, at} : Vec2{at, 1});
  }
}

void Slider::setFromScreen(Vec2 screen) {
  UiRect* r = object().getComponent<UiRect>();
  Vec2 local;
  if (!r || !r->screenToLocal(screen, local)) return;
  const Rect area = r->rect();
  const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  float n = vertical ? (area.height > 0 ? (local.y - area.y) / area.height : 0)
                     : (area.width > 0 ? (local.x - area.x) / area.width : 0);
  n = fmath::clamp01(n);
  // Undoes the mirroring in refresh: a press at 0.7 on a reversed slider means 0.3.
  if (reversed) n = 1 - n;
  setValue(min_ + (max_ - min_) * n);
}

void Slider::onPointerDown(const PointerData& d) {
  if (interactable && CanvasGroup::interactableFor(object())) setFromScreen(d.position);
}

void Slider::onDrag(const PointerData& d) {
  if (interactable && CanvasGroup::interactableFor(object())) setFromScreen(d.position);
}

}  // namespace roadvex::platform
