/*
 * Keeps one list of terrains shared by the whole program and reads ground heights from it by
 * scanning in order of adding.
 */
#include "track/road/terrain_tools.hpp"

#include <algorithm>

namespace Kelvaro::Roadvex {

namespace {
// Built on first use, so it exists even when called during static initialisation.
std::vector<TerrainSource>& terrains() {
  static std::vector<TerrainSource> list;
  return list;
}

// Edges count as inside, so a point on a shared border belongs to both terrains. An empty sampler
// is skipped because calling it would throw.
bool covers(const TerrainSource& t, float x, float z) {
  return t.active && t.sampleHeight && x >= t.position.x && x <= t.position.x + t.size.x && z >= t.position.z &&
         z <= t.position.z + t.size.z;
}
}  // namespace

Vec3 TerrainTools::GetGroundPosition(const Vec3& position) {
  Vec3 out = position;
  for (const TerrainSource& t : terrains())
    if (covers(t, position.x, position.z)) out.y = t.sampleHeight(position.x, position.z);
  return out;
}

float TerrainTools::GetGroundHeight(float x, float z, float fallback) {
  // The fallback travels as y and comes back untouched where nothing covers the point.
  return GetGroundPosition(Vec3{x, fallback, z}).y;
}

void TerrainTools::AddTerrain(TerrainSource terrain) { terrains().push_back(std::move(terrain)); }

void TerrainTools::RemoveTerrain(const std::string& name) {
  auto& l = terrains();
  l.erase(std::remove_if(l.begin(), l.end(), [&](const TerrainSource& t) { return t.name == name; }), l.end());
}

void TerrainTools::ClearTerrains() { terrains().clear(); }

const std::vector<TerrainSource>& TerrainTools::Terrains() { return terrains(); }

}  // namespace Kelvaro::Roadvex
