#pragma once
// Hides a piece of the interface at every level start while the admin screen's interface row is
// overridden (for clean footage), and shows it again once the override is cleared.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/ui/canvas.hpp"

namespace Kelvaro::Roadvex {

class HideUI : public roadvex::platform::Component {
 public:
  roadvex::platform::Ref<roadvex::platform::CanvasGroup> canvasGroup;
  void SetupUI();

 protected:
  void onCreate() override;
  void onDestroy() override;
};

}  // namespace Kelvaro::Roadvex
