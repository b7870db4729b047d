#pragma once
// Roadside props for a world: placed along the midline, off the road, batched into a few meshes.
#include <vector>

#include "app/scenes/world_theme.hpp"
#include "platform/core/mesh_data.hpp"

namespace roadvex::app {

// Nearest-distance queries against the road's midline on the ground plane.
class RoadProximity {
 public:
  RoadProximity(const std::vector<platform::Vec3>& midline, float cellSize = 25.0f);
  // Distance on the ground plane from `p` to the nearest midline point (capped at `searchRadius`).
  float distance(const platform::Vec3& p, float searchRadius) const;

 private:
  long key(int cx, int cz) const { return (static_cast<long>(cx) << 32) ^ static_cast<long>(static_cast<unsigned>(cz)); }
  float cell_;
  std::vector<std::pair<long, std::vector<platform::Vec3>>> cells_;  // sorted by key
  const std::vector<platform::Vec3>* find(long k) const;
};

struct PropChunk {
  platform::MeshData mesh;
};

// Props of every set of the theme, in chunks of road (each chunk one mesh).
std::vector<PropChunk> buildRoadsideProps(const WorldTheme& theme, const std::vector<platform::Vec3>& midline,
                                          float roadWidth);

}  // namespace roadvex::app
