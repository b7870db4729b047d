#pragma once
// Button handlers that forward to the registered game manager (nothing happens without one).
#include "platform/core/component.hpp"

namespace Kelvaro::Roadvex {

class ButtonMethods : public roadvex::platform::Component {
 public:
  void OnClickLoadMainMenu();
  void OnClickSetupLevel();
  void OnClickStartLevel();
  void OnClickResetLevel();
  void OnClickOpenSettings();
  void OnClickCloseSettings();
  void OnClickInstantRestartLevel();
};

}  // namespace Kelvaro::Roadvex
