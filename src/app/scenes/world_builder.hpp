#pragma once
// The drivable world of a world scene: the road (with its controller and track), its surface mesh
// on physics layer 6, flat ground on layer 8, lane markings, roadside props, sun, sky and fog, and
// the main camera.
#include "app/scenes/world_theme.hpp"
#include "platform/core/engine.hpp"

namespace Kelvaro::Roadvex {
class VialithController;
}

namespace roadvex::app {

constexpr int kRoadLayer = 6;
constexpr int kGroundLayer = 8;

// Builds the world of `theme`; returns the road controller (its TrackInfo is the cars' track).
Kelvaro::Roadvex::VialithController* buildWorld(platform::Engine& engine, const WorldTheme& theme);

}  // namespace roadvex::app
