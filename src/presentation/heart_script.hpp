#pragma once
// One heart of the lives row: its fill eases to a new value after a short wait and it bounces,
// drawn above its neighbours while it does.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_rect.hpp"

namespace Kelvaro::Roadvex {

class HeartScript : public roadvex::platform::Component {
 public:
  static constexpr float fillDelay = 0.25f;
  static constexpr float fillDuration = 0.5f;
  static constexpr float bounceDuration = 0.5f;
  static constexpr int bounceSortOrder = 10;

  roadvex::platform::Ref<roadvex::platform::Image> fillImage;
  roadvex::platform::Ref<roadvex::platform::UiRect> bg;
  float health = 1;
  float endHealth = 1;
  roadvex::platform::Ref<roadvex::platform::Canvas> sort;

  void Change(float newHealth);

 private:
  roadvex::platform::Routine Fill();
  roadvex::platform::Routine Bounce();
  void showFill(float amount);
  roadvex::platform::RoutineId fillRoutine_ = 0, bounceRoutine_ = 0;
};

}  // namespace Kelvaro::Roadvex
