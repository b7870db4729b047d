/*
 * Turns the positions of the marker children into surface-map triangles. onCreate obtains the
 * markers object, Generate passes each child through GetGroundPosition and hands the outline to
 * Triangulate, and Triangles tags the result with the area's type.
 */
#include "road_tools/surface/quorra_area.hpp"

#include <algorithm>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "track/road/area_markers.hpp"
#include "track/road/terrain_tools.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Transform;

void QuorraArea::onCreate() {
  m_markers.reset(EnsureAreaMarkers(engine(), transform()));
}

void QuorraArea::Generate(std::vector<Vec3>& vertices, std::vector<int>& triangles) const {
  vertices.clear();
  triangles.clear();
  roadvex::platform::SceneObject* mk = m_markers.get();
  // Both outputs are already empty here, so missing markers or too few of them give no triangles.
  if (!mk || mk->transform().childCount() < 3) return;
  std::vector<Vec3> outline;
  for (Transform* c : mk->transform().children()) outline.push_back(TerrainTools::GetGroundPosition(c->position()));
  Triangulate(outline, vertices, triangles);
}

std::vector<QuorraTriangle> QuorraArea::Triangles() const {
  std::vector<Vec3> v;
  std::vector<int> t;
  Generate(v, t);
  std::vector<QuorraTriangle> out;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    auto flat = [&](int k) {
      Vec3 p = v[static_cast<std::size_t>(k)];
      // Height is dropped because surface lookups work on the plane y = 0.
      return Vec3{p.x, 0.0f, p.z};
    };
    out.push_back({flat(t[i]), flat(t[i + 1]), flat(t[i + 2]), surfaceType});
  }
  return out;
}

}  // namespace Kelvaro::Roadvex
