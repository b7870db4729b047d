#pragma once
// Press feedback for buttons: a pressed offset of the moving part, and animator triggers.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "platform/ui/pointer.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/widget_animator.hpp"

namespace Kelvaro::Roadvex {

// Moves `rect` by `offset` while the button is held.
class ButtonScript : public roadvex::platform::Component, public roadvex::platform::PointerHandler {
 public:
  roadvex::platform::Vec2 offset{0, -12};
  roadvex::platform::Ref<roadvex::platform::UiRect> rect;

  void Pressed();
  void Released();

  void onPointerDown(const roadvex::platform::PointerData&) override { Pressed(); }
  void onPointerUp(const roadvex::platform::PointerData&) override { Released(); }
};

// Fires "OnPressed" / "OnReleased" on the object's animator with the pointer, "AlertShow" on demand.
class DynamicButtonAnimator : public roadvex::platform::Component, public roadvex::platform::PointerHandler {
 public:
  void OnAlertShow();
  void onPointerDown(const roadvex::platform::PointerData&) override;
  void onPointerUp(const roadvex::platform::PointerData&) override;

 private:
  roadvex::platform::WidgetAnimator* animator() const;
};

}  // namespace Kelvaro::Roadvex
