#pragma once
// What building a world computes from its theme and road asset alone: the road's data and midline,
// the generated meshes already cut into render cells, the buildings' boxes and the ground's extent.
// The game has a few fixed worlds and loads them again and again, so the last few are kept: a world
// loaded again takes the same data instead of computing it anew. A changed theme (seed, colours,
// props) or road asset builds anew.
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/scenes/world_props.hpp"
#include "app/scenes/world_theme.hpp"
#include "platform/core/mesh_data.hpp"
#include "track/road/road_json.hpp"

namespace roadvex::app {

using MeshCells = std::vector<std::shared_ptr<const platform::MeshData>>;

struct WorldGeometry {
  Kelvaro::Roadvex::RoadData road;
  std::vector<platform::Vec3> midline;
  std::shared_ptr<const platform::MeshData> roadSurface;  // whole, for the road's surface collider
  MeshCells roadSurfaceCells, laneMarkingCells, groundCells, propCells;
  std::vector<SolidBox> buildings;  // in the order the props were placed
  platform::Vec3 groundCenter{};    // the ground's extent on x and z
  platform::Vec3 groundExtent{};
};

// Side of the square render cells the static geometry is cut into.
constexpr float kWorldCellSize = 80.0f;
// How many worlds' geometry is kept (the game ships three).
constexpr std::size_t kKeptWorldGeometries = 3;

// The geometry of `theme`'s world, kept or built now (the road asset read through the resource
// layer); throws Failure when the road asset is missing.
std::shared_ptr<const WorldGeometry> worldGeometry(const WorldTheme& theme);
// Starts building the geometry of `themes` (their roads read now) on a helper thread and keeps it:
// worldGeometry of one of them waits for it instead of building it, and fails as a build would.
void prebuildWorldGeometries(const std::vector<WorldTheme>& themes);
// Forgets every kept world (tests).
void forgetWorldGeometries();

}  // namespace roadvex::app
