#pragma once
// A full-screen flash in the colour manager's danger colour that fades out whenever the lives change.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"

namespace Kelvaro::Roadvex {

class ZelDangerScript : public roadvex::platform::Component {
 public:
  static constexpr float flashDuration = 1.5f;

  roadvex::platform::Ref<roadvex::platform::CanvasGroup> canvasGroup;
  roadvex::platform::Ref<roadvex::platform::Image> danger;

  void ChangeLives();

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  roadvex::platform::Routine Flash();
  roadvex::platform::RoutineId flash_ = 0;
};

}  // namespace Kelvaro::Roadvex
