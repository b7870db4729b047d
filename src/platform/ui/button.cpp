/*
 * Turns pointer events into a pressed flag and click events, and cross-fades a graphic's tint
 * towards the colour of the current state. The pointer methods only change pressed_ or raise
 * events; onUpdate works the state out afresh, so a change shows at the next update.
 */
#include "platform/ui/button.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/event_system.hpp"

namespace roadvex::platform {

bool Button::isInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::interactableFor(object());
}

Graphic* Button::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return object().getComponent<Graphic>();
}

Color Button::stateColor() const {
  // The order sets the priority: disabled beats pressed, and pressed beats hovered.
  if (!isInteractable()) return colors.disabled;
  if (pressed_) return colors.pressed;
  if (EventSystem::hoveredObject() == &object()) return colors.highlighted;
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
  // The first update after enabling takes the state colour at once instead of fading from an old
  // one.
  if (!colourSet_) {
    current_ = fadeFrom_ = fadeTo_ = target;
    fadeT_ = 1;
    colourSet_ = true;
  } else if (target != fadeTo_) {
    // Starting from the colour on show keeps an interrupted fade from jumping.
    fadeFrom_ = current_;
    fadeTo_ = target;
    fadeT_ = 0;
  }
  if (fadeT_ < 1) {
    fadeT_ = colors.fadeDuration > 0 ? fmath::clamp01(fadeT_ + Time::unscaledDeltaTime() / colors.fadeDuration) : 1;
    current_ = Color::lerp(fadeFrom_, fadeTo_, fadeT_);
  }
  g->setTint(current_);
}

}  // namespace roadvex::platform
