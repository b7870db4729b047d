#pragma once
// Keys and controller buttons for the screens' buttons: Enter, Space or the controller's A press
// the main button of the screen on show (PLAY, NEXT LEVEL, TRY AGAIN); Escape or the controller's
// B press its back button (home from play, close the settings). A press goes through the button's
// own click, so it does exactly what a tap does.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/ui/button.hpp"

namespace Kelvaro::Roadvex {

class ScreenShortcuts : public roadvex::platform::Component {
 public:
  // Buttons of different screens; only the one on show (active and interactable) is pressed.
  std::vector<roadvex::platform::Ref<roadvex::platform::Button>> mainButtons;
  std::vector<roadvex::platform::Ref<roadvex::platform::Button>> backButtons;

 protected:
  void onUpdate() override;
};

}  // namespace Kelvaro::Roadvex
