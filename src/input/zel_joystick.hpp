#pragma once
// A floating on-screen joystick: the base ring and its knob appear where the finger goes down,
// the knob follows the finger within the base's radius and drags the base along beyond it, and on
// lift-off the knob springs back while the joystick fades out (in real time, so slow motion does
// not slow the fade). It publishes the knob offset as a process-wide axis and four callbacks.
#include <functional>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/pointer.hpp"
#include "platform/ui/ui_rect.hpp"

namespace Kelvaro::Roadvex {

using JoystickEvent = std::function<void()>;
using JoystickDragEvent = std::function<void(roadvex::platform::Vec2)>;

// Flags per axis; no component reads it.
struct BoolVector {
  bool x = true, y = true, z = true;
};

class ZelJoystick : public roadvex::platform::Component, public roadvex::platform::PointerHandler {
 public:
  enum class State { idle = 0, down = 1, holding = 2, dragging = 3, up = 4 };
  static constexpr float fadeDuration = 0.5f;

  State state = State::idle;
  roadvex::platform::Ref<roadvex::platform::UiRect> joystick;  // the base ring
  roadvex::platform::Ref<roadvex::platform::UiRect> knob;      // child of the base, offset from its centre
  roadvex::platform::Ref<roadvex::platform::CanvasGroup> joyStickCanvas;
  float maxRadius = 0;

  static ZelJoystick* instance() { return _instance.get(); }
  static inline roadvex::platform::Vec2 axis{};
  static inline JoystickEvent PointerDownEvent, PointerEvent, PointerUpEvent;
  static inline JoystickDragEvent PointerDragEvent;

  void UpdateJoystick(const roadvex::platform::PointerData& data);
  void onPointerDown(const roadvex::platform::PointerData& data) override;
  void onDrag(const roadvex::platform::PointerData& data) override;
  void onPointerUp(const roadvex::platform::PointerData& data) override;

 protected:
  void onCreate() override;
  void onStart() override;
  void onLateUpdate() override;
  void onDestroy() override;

 private:
  roadvex::platform::Routine FadeCR();
  // The pointer in the joystick area's own coordinates (its pivot at the origin).
  roadvex::platform::Vec2 areaPoint(roadvex::platform::Vec2 screen) const;
  void setOpacity(float alpha);
  roadvex::platform::RoutineId fade_ = 0;
  static inline roadvex::platform::Ref<ZelJoystick> _instance;
};

}  // namespace Kelvaro::Roadvex
