#pragma once
#include "platform/core/engine.hpp"

namespace roadvex::app {

// Build index of the start-up scene; the world scenes are 2, 3 and 4.
constexpr int kBootstrapScene = 0;
constexpr int kFirstWorldScene = 2;
constexpr int kWorldSceneCount = 3;

// Registers the bootstrap scene and the three world scenes with the engine.
void registerScenes(platform::Engine& engine);

}  // namespace roadvex::app
