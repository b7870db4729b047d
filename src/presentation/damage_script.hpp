#pragma once
// A health bar with a damage pop-up: on a hit the fill eases to the new value while the pop-up (bg)
// bounces, rises and fades out; an optional attack marker pulses while an attack is on. The widget
// stays upright whatever its parents' rotation.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/routine.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_rect.hpp"

namespace Kelvaro::Roadvex {

class DamageScript : public roadvex::platform::Component {
 public:
  bool isMoving = false;
  bool isChanging = false;
  roadvex::platform::Ref<roadvex::platform::Image> fillImage;
  roadvex::platform::Ref<roadvex::platform::UiRect> bg;
  roadvex::platform::Ref<roadvex::platform::UiRect> attack;
  roadvex::platform::Ref<roadvex::platform::CanvasGroup> canvas;
  float health = 1;

  // Eases the fill to newHealth (0 to 1) and pops the bar up.
  void Hit(float newHealth);
  void Attack(bool attackOn);

  roadvex::platform::Routine FillRoutine(float target);
  roadvex::platform::Routine RiseRoutine();
  roadvex::platform::Routine BounceRoutine();
  roadvex::platform::Routine PulseRoutine();

 protected:
  void onStart() override;
  void onUpdate() override;

 private:
  void showFill();
  roadvex::platform::RoutineId fill_ = 0, rise_ = 0, bounce_ = 0, pulse_ = 0;
};

}  // namespace Kelvaro::Roadvex
