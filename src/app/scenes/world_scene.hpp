#pragma once
#include "platform/core/engine.hpp"

namespace roadvex::app {

// Builds world scene `buildIndex` (2, 3 or 4): the game manager with its managers, the level
// manager and the analytics manager.
void buildWorldScene(platform::Engine& engine, int buildIndex);

}  // namespace roadvex::app
