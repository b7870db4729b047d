#pragma once
// Road data assets: a road as JSON.
//
//   {
//     "position": [x, y, z],   // the road object's position (default origin)
//     "width": 12,             // road width (default 12)
//     "closed": false,         // loop back from the last marker to the first (default false)
//     "markers": [             // in driving order
//       { "position": [x, y, z],  // relative to the road's position
//         "yaw": 0,               // heading in degrees; 0 runs along +x (default 0)
//         "start": false, "end": false, "mode": "Relative" | "Absolute",
//         "heightOffset": 0, "height": 0, "elevationResolution": 0, "leftTilt": 0, "rightTilt": 0 }
//     ]
//   }
//
// Every key is optional; `{}` is a new road, which the creation step gives its two markers.
// Malformed data throws Failure naming the offending field.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math.hpp"
#include "track/road/marker.hpp"

namespace roadvex::platform {
class Engine;
class Transform;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

class Vialith;

struct RoadMarkerData {
  Vec3 position{};  // relative to the road's position
  float yaw = 0;
  bool start = false;
  bool end = false;
  Mode mode = Mode::Relative;
  float heightOffset = 0;
  float height = 0;
  std::int32_t elevationResolution = 0;
  float leftTilt = 0;
  float rightTilt = 0;
};

struct RoadData {
  Vec3 position{};
  float width = 12;
  bool closed = false;
  std::vector<RoadMarkerData> markers;
};

// Limits on what a road file may hold.
constexpr float kRoadMaxCoordinate = 1.0e6f;
constexpr std::size_t kRoadMaxMarkers = 100000;
constexpr std::int32_t kRoadMaxElevationResolution = 1000;

RoadData parseRoadJson(const nlohmann::json& json);
RoadData parseRoadJsonText(std::string_view text);
RoadData loadRoadFile(const std::filesystem::path& path);
// A road data asset by resource path ("roads/world2" reads <assets>/roads/world2.json).
RoadData loadRoadAsset(const std::string& resourcePath);

// The JSON form of a road; fields at their defaults are left out of the markers.
nlohmann::json writeRoadJson(const RoadData& road);
std::string writeRoadJsonText(const RoadData& road, int indent = 2);
// Writes the file atomically.
void saveRoadFile(const std::filesystem::path& path, const RoadData& road);

// The road's markers as the creation step would leave them (two markers added to a road that
// has fewer), as world poses.
std::vector<MarkerPose> roadMarkerPoses(const RoadData& road);
// The midline of a road without building any scene object (same as the road component's
// CreateMidline on the same data).
std::vector<Vec3> roadMidline(const RoadData& road, float resolution = 1.0f);

// Builds the road object tree: road object (named `name`) with its "Markers" children and the road
// component, created and ready.
Vialith* buildRoad(roadvex::platform::Engine& engine, const RoadData& road, roadvex::platform::Transform* parent = nullptr,
                   const std::string& name = "Road");
// The data of a road in the scene.
RoadData roadDataOf(const Vialith& road);

}  // namespace Kelvaro::Roadvex
