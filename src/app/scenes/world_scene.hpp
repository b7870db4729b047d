#pragma once
#include "platform/core/engine.hpp"

namespace roadvex::app {

// Builds world scene `buildIndex` (2, 3 or 4): the game manager with its managers, the level
// manager and the analytics manager.
void buildWorldScene(platform::Engine& engine, int buildIndex);
// Starts building the geometry of world scenes firstIndex .. firstIndex + count - 1 on a helper
// thread (see prebuildWorldGeometries); a theme that cannot be read is left to its scene load.
void prebuildWorlds(int firstIndex, int count);

}  // namespace roadvex::app
