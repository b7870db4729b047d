#pragma once
// The drivable world of a world scene: the road (with its controller and track), its surface mesh
// on physics layer 6, flat ground on layer 8, lane markings, roadside props, sun, sky and fog, and
// the main camera.
#include "app/scenes/world_theme.hpp"
#include <vector>

#include "platform/core/engine.hpp"

namespace Kelvaro::Roadvex {
class VialithController;
}

namespace roadvex::app {

constexpr int kRoadLayer = 6;
constexpr int kGroundLayer = 8;

struct BuiltWorld {
  Kelvaro::Roadvex::VialithController* road = nullptr;  // its TrackInfo is the cars' track
  std::vector<platform::Vec3> midline;                  // the road's midline, known before the scene wakes
};

BuiltWorld buildWorld(platform::Engine& engine, const WorldTheme& theme);

}  // namespace roadvex::app
