#pragma once
// Settings for turning the roads of a street map into roads of the road builder, and the
// conversion itself: markers placed along a way, headed along its polyline.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "track/map_import/osm_parser.hpp"
#include "track/road/road_json.hpp"

namespace roadvex::platform {
class Material;
}

namespace Kelvaro::Roadvex {

class OSM2Vialith : public roadvex::platform::Component {
 public:
  std::string osmFile;  // the map's XML text
  float scale = 1.0f;
  float width = 2.0f;
  float elevation = 50.0f;
  std::shared_ptr<roadvex::platform::Material> material;

  // One way as road data: marker positions relative to the map's centre times `scale` (east = +x,
  // north = +z), each heading along the polyline (the mean of the incoming and outgoing directions;
  // the end markers along their only segment). Points closer than 0.01 units to the previous one
  // are dropped; a way whose last node is its first becomes a closed road. Throws OsmError for a
  // way with fewer than two distinct points.
  static RoadData ToRoad(const OSMParser& map, const OsmWay& way, float scale, float width);
  // The road whose polyline is longest, or none when the map has no roads.
  static const OsmWay* LongestRoad(const OSMParser& map);
  static double PolylineLength(const OSMParser& map, const OsmWay& way);
  // Road-builder heading (degrees, 0 along +x, road direction (cos, 0, -sin)) of a ground direction.
  static float HeadingOf(const Vec3& direction);

  // Roads of every way in `osmFile`, with this component's scale and width.
  std::vector<RoadData> Convert() const;
};

}  // namespace Kelvaro::Roadvex
