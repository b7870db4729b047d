#pragma once
#include "platform/core/engine.hpp"

namespace roadvex::app {

// Builds the interface of a world scene: the screen canvas with every screen, the tutorial hand,
// the popup manager (under the game manager's "Managers" object) and the popup templates.
void buildGameInterface(platform::Engine& engine);

}  // namespace roadvex::app
