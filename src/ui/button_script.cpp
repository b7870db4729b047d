/*
 * Gives buttons their press feedback: one component shifts a rectangle while the pointer is down,
 * the other sets animator triggers.
 */
#include "ui/button_script.hpp"

#include "platform/core/scene_object.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void ButtonScript::Pressed() {
  if (UiRect* r = rect.get()) r->setAnchoredPosition(offset);
}

void ButtonScript::Released() {
  // Returns to the origin rather than to a remembered position, so the moving part has to rest at
  // (0, 0).
  if (UiRect* r = rect.get()) r->setAnchoredPosition({0, 0});
}

WidgetAnimator* DynamicButtonAnimator::animator() const { return object().getComponent<WidgetAnimator>(); }

void DynamicButtonAnimator::OnAlertShow() {
  if (WidgetAnimator* a = animator()) a->setTrigger("AlertShow");
}

void DynamicButtonAnimator::onPointerDown(const PointerData&) {
  if (WidgetAnimator* a = animator()) a->setTrigger("OnPressed");
}

void DynamicButtonAnimator::onPointerUp(const PointerData&) {
  if (WidgetAnimator* a = animator()) a->setTrigger("OnReleased");
}

}  // namespace Kelvaro::Roadvex
