#pragma once
// The drivable world of a world scene: the road (with its controller and track), its surface mesh
// on physics layer 6, flat ground on layer 8, lane markings, roadside props (buildings solid on
// layer 14), walls round the ground's edge that no car crosses (layer 14), sun, sky and fog, and
// the main camera. The road is flat: cars and loose obstacles ride on the ground; the road's
// surface collider only answers the surface queries, so a car never wedges between the two.
#include "app/scenes/world_theme.hpp"
#include <vector>

#include "platform/core/engine.hpp"

namespace Kelvaro::Roadvex {
class VialithController;
}

namespace roadvex::app {

constexpr int kRoadLayer = 6;
constexpr int kGroundLayer = 8;
constexpr int kSolidWorldLayer = 14;
// Height of the walls round the world.
constexpr float kBoundaryWallHeight = 60.0f;

struct BuiltWorld {
  Kelvaro::Roadvex::VialithController* road = nullptr;  // its TrackInfo is the cars' track
  std::vector<platform::Vec3> midline;                  // the road's midline, known before the scene wakes
  platform::Vec3 groundCenter{};                        // the ground's extent on x and z, walled round
  platform::Vec3 groundExtent{};
};

BuiltWorld buildWorld(platform::Engine& engine, const WorldTheme& theme);

}  // namespace roadvex::app
