#pragma once
// What a window shows when the game cannot start: the reason, over whatever was built, until the
// player closes the window.
#include <string>

#include "platform/core/engine.hpp"

namespace roadvex::app {

void showFatalError(platform::Engine& engine, const std::string& message);

}  // namespace roadvex::app
