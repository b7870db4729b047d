#pragma once
// The look of a world scene, read from the data asset "Worlds/World<n>".
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.hpp"

namespace roadvex::app {

using platform::Color;

struct PropSet {
  std::string kind;        // "buildings", "streetlights", "trees", "cacti", "rocks", "mesas", "pines", "fences"
  float spacing = 30;      // metres of road between props on each side
  float minOffset = 4;     // distance from the road edge to the nearest prop
  float maxOffset = 30;    // distance from the road edge to the farthest prop
  std::vector<Color> colors;
  bool operator==(const PropSet&) const = default;
};

struct WorldTheme {
  std::string name;
  std::string road;        // resource path of the road data asset
  Color sky, fog, ambient, sun, ground, roadSurface, roadEdge, laneMark, shoulder;
  float sunYaw = 30, sunPitch = 50;
  float fogStart = 80, fogEnd = 320;
  std::uint32_t seed = 1;
  std::vector<PropSet> props;
  bool operator==(const WorldTheme&) const = default;
};

// "#rrggbb" or "#rrggbbaa"; throws Failure naming `field` for anything else.
Color parseColor(const nlohmann::json& value, const std::string& field);
// Throws Failure naming the field for a malformed theme.
WorldTheme parseWorldTheme(const nlohmann::json& json);
// The theme of world scene `buildIndex`; throws Failure when its asset is missing.
WorldTheme loadWorldTheme(int buildIndex);

}  // namespace roadvex::app
