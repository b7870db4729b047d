#pragma once
#include "platform/core/engine.hpp"

namespace roadvex::app {

// The admin screen (twelve override rows, reset-all, the frame-rate readout switch, close) under
// the interface's screens, opened by the settings screen's admin button; and the settings card's
// joystick switch.
void buildAdminScreen(platform::Engine& engine);

}  // namespace roadvex::app
