#pragma once
// Ground projection for the road tools. A terrain is a rectangle on the ground plane with a height
// sampler; a point inside one or more active terrains takes the height of the last one listed. With
// no terrain (our flat worlds) points are returned unchanged.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec3;

struct TerrainSource {
  std::string name;
  Vec3 position{};  // corner with the smallest x and z
  Vec3 size{};      // extent along x and z (y unused)
  std::function<float(float x, float z)> sampleHeight;
  bool active = true;
};

class TerrainTools {
 public:
  static Vec3 GetGroundPosition(const Vec3& position);
  // Ground height at (x, z), or `fallback` when no terrain covers it.
  static float GetGroundHeight(float x, float z, float fallback = 0.0f);

  static void AddTerrain(TerrainSource terrain);
  static void RemoveTerrain(const std::string& name);
  static void ClearTerrains();
  static const std::vector<TerrainSource>& Terrains();
};

}  // namespace Kelvaro::Roadvex
