/*
 * Keeps one registered instance of each class and fits a panel's offsets to the display's aspect.
 * Destroying an instance clears the registration only if it still points to that object.
 */
#include "ui/ui_canvas_script.hpp"

#include "platform/core/device.hpp"
#include "platform/core/scene_object.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void UICanvasScript::onCreate() {
  _instance.reset(this);
  canvasTransform.reset(object().getComponent<UiRect>());
}

void UICanvasScript::onDestroy() {
  if (_instance.get() == this) _instance.reset();
}

void SafeZone::onCreate() {
  _instance.reset(this);
  cam.reset(Camera::main());
}

void SafeZone::onDestroy() {
  if (_instance.get() == this) _instance.reset();
}

float SafeZone::CurrentAspect() const {
  if (Camera* c = cam.get()) return c->aspect();
  const Vec2 screen = Device::screenSize();
  return screen.y > 0 ? screen.x / screen.y : 0.0f;
}

void SafeZone::UpdatePanel() {
  const float current = CurrentAspect();
  if (current == aspect) return;
  aspect = current;
  UiRect* panel = object().getComponent<UiRect>();
  if (!panel) return;
  panel->setOffsetMin({0, BottomMargin});
  // A negative offset lowers the top edge: 1080 x 2400 gives 0.45 and a 29 unit band, 1080 x 1920
  // gives 0.5625 and none.
  panel->setOffsetMax({0, aspect <= 0.5f ? -TopMargin : 0.0f});
}

}  // namespace Kelvaro::Roadvex
