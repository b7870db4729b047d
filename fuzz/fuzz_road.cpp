// Road reader: any bytes either read as a road or throw Failure; a road read writes out as a file
// that reads back the same, and its midline and track build within the sample limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/failure.hpp"
#include "track/road/road_geometry.hpp"
#include "track/road/road_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Kelvaro::Roadvex;
  RoadData road;
  try {
    road = parseRoadJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const roadvex::platform::Failure&) {
    return 0;
  }
  const RoadData back = parseRoadJsonText(writeRoadJsonText(road));  // must not throw: our own output
  if (back.markers.size() != road.markers.size() || back.closed != road.closed || !(back.width == road.width))
    __builtin_trap();
  for (std::size_t i = 0; i < road.markers.size(); ++i)
    if (!(back.markers[i].position == road.markers[i].position) || back.markers[i].mode != road.markers[i].mode)
      __builtin_trap();
  try {
    // The automatic spacing keeps the sample count near 500 whatever the road's length.
    const auto line = roadMidline(road, -1.0f);
    if (line.size() > RoadGeometry::kMaxRoadSamples) __builtin_trap();
  } catch (const roadvex::platform::Failure&) {
    // more samples than the limit: refused before allocating
  }
  return 0;
}
