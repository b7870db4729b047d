#pragma once
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/math.hpp"

namespace roadvex::app {

struct AppOptions;

// --quality and --dev.
void applyPresentationOptions(const AppOptions& options);

// Adds the presentation layer to a built world scene: the colour manager and the quality
// governor, the camera's spotlight, the admin screen (opened from the settings screen), the
// hearts and the danger flash on the game screen, the floating joystick, the world's admin
// overrides and bend, and the animated props.
void buildPresentation(platform::Engine& engine, const std::vector<platform::Vec3>& midline);

}  // namespace roadvex::app
