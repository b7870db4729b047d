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

// Walks the midline's segments on the ground plane, skipping those of no length: visit(i, a, b,
// forward, length) for the segment from point i - 1 (a) to point i (b), forward its unit direction
// with the height left out.
template <class Visit>
void forEachGroundSegment(const std::vector<platform::Vec3>& midline, Visit visit) {
  for (std::size_t i = 1; i < midline.size(); ++i) {
    const platform::Vec3 a = midline[i - 1], b = midline[i];
    platform::Vec3 d = b - a;
    d.y = 0;
    const float length = d.length();
    if (length < 1e-4f) continue;
    visit(i, a, b, d / length, length);
  }
}

// A box cars cannot drive through (a building), standing on the ground.
struct SolidBox {
  platform::Vec3 center;
  platform::Vec3 size;
  float yaw = 0;  // degrees
};

struct PropChunk {
  platform::MeshData mesh;
  std::vector<SolidBox> solids;
};

// How far beyond the road's edge the chase camera can swing out (car at the edge of its lane
// keeping, camera behind it on a bend): no prop stands closer to the road than this.
constexpr float kCameraSideReach = 4.0f;

// Props of every set of the theme, in chunks of road (each chunk one mesh), each at least
// kCameraSideReach beyond the road's edge.
std::vector<PropChunk> buildRoadsideProps(const WorldTheme& theme, const std::vector<platform::Vec3>& midline,
                                          float roadWidth);

}  // namespace roadvex::app
