#include "platform/ui/button.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/canvas.hpp"

namespace roadvex::platform {

bool Button::isInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::interactableFor(object());
}

Graphic* Button::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return object().getComponent<Graphic>();
}

Color Button::stateColor() const {
  if (!isInteractable()) return colors.disabled;
  if (pressed_) return colors.pressed;
  return colors.normal;
}

void Button::click() {
  if (!isInteractable()) return;
  onAnyClick.raise(object().name());
  onClick.raise();
}

void Button::onPointerDown(const PointerData&) { pressed_ = true; }
void Button::onPointerUp(const PointerData&) { pressed_ = false; }
void Button::onPointerClick(const PointerData&) { click(); }

void Button::onEnable() { colourSet_ = false; }

void Button::onDisable() {
  pressed_ = false;
  if (Graphic* g = graphic()) g->setTint(colors.normal);
  colourSet_ = false;
}

void Button::onUpdate() {
  Graphic* g = graphic();
  if (!g) return;
  const Color target = stateColor();
  if (!colourSet_ || colors.fadeDuration <= 0) {
    current_ = target;
    colourSet_ = true;
  } else {
    const float k = fmath::clamp01(Time::unscaledDeltaTime() / colors.fadeDuration);
    current_ = Color::lerp(current_, target, k < 1 ? k + (1 - k) * 0.25f : 1);
  }
  g->setTint(current_);
}

}  // namespace roadvex::platform
