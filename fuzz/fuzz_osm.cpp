// Street-map reader: any bytes either parse or throw OsmError; a parsed map's roads only name
// nodes it holds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "track/map_import/osm_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Kelvaro::Roadvex;
  try {
    OSMParser map(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const OsmWay& w : map.roads) {
      if (!w.isRoad) __builtin_trap();
      if (map.roadPoints(w).size() != w.NodeIDs.size()) __builtin_trap();
    }
    if (map.roads.empty() && !(map.center == Vec3{})) __builtin_trap();
  } catch (const OsmError&) {
  }
  return 0;
}
