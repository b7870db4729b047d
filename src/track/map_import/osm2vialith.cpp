/*
 * Turns the road ways of a parsed map into lists of headed markers. Convert parses the map text
 * and passes each road to ToRoad, which scales the points, thins them, detects a loop and derives
 * each heading from the neighbouring points. An OsmError from a single way ends Convert without a
 * result for the others.
 */
#include "track/map_import/osm2vialith.hpp"

#include <cmath>

#include "platform/core/math.hpp"
#include "track/map_import/mercator_projection.hpp"
#include "track/road/road_geometry.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::kRad2Deg;

// North is +z but headings turn toward -z, hence the sign: north (0, 0, 1) gives -90, normalised
// to 270.
float OSM2Vialith::HeadingOf(const Vec3& d) { return NormalizeHeading(std::atan2(-d.z, d.x) * kRad2Deg); }

double OSM2Vialith::PolylineLength(const OSMParser& map, const OsmWay& way) {
  double len = 0.0;
  auto pts = map.roadPoints(way, map.center);
  for (std::size_t i = 1; i < pts.size(); ++i) len += Vec3::distance(pts[i - 1], pts[i]);
  return len;
}

const OsmWay* OSM2Vialith::LongestRoad(const OSMParser& map) {
  const OsmWay* best = nullptr;
  // Starting below zero lets a road of length 0 be chosen; on a tie the earlier road stays. The
  // result points into map.roads.
  double bestLen = -1.0;
  for (const OsmWay& w : map.roads) {
    double l = PolylineLength(map, w);
    if (l > bestLen) {
      bestLen = l;
      best = &w;
    }
  }
  return best;
}

RoadData OSM2Vialith::ToRoad(const OSMParser& map, const OsmWay& way, float scale, float width) {
  RoadData road;
  road.width = width;
  // Neighbouring nodes half a globe apart in easting lie either side of the 180° meridian: the
  // way would run round the world the other way.
  for (std::size_t i = 1; i < way.NodeIDs.size(); ++i)
    if (std::fabs(map.node(way.NodeIDs[i]).X - map.node(way.NodeIDs[i - 1]).X) > MercatorProjection::PI * MercatorProjection::R_MAJOR)
      throw OsmError("way " + std::to_string(way.ID) + " crosses the 180th meridian between nodes " +
                     std::to_string(way.NodeIDs[i - 1]) + " and " + std::to_string(way.NodeIDs[i]) +
                     "; it cannot become a road");
  std::vector<Vec3> pts;
  for (const Vec3& p : map.roadPoints(way, map.center)) {
    const Vec3 q = p * scale;
    // Compared with the last kept point, after scaling, so a run of tiny steps still yields a
    // point once it has moved 0.01 units.
    if (!pts.empty() && Vec3::distance(pts.back(), q) < 0.01f) continue;
    pts.push_back(q);
  }
  // A loop needs three corners plus the repeated first point, so A-B-A stays open. The repeat is
  // removed because a closed road joins its last marker to the first by itself.
  if (pts.size() >= 4 && Vec3::distance(pts.front(), pts.back()) < 0.01f) {
    pts.pop_back();
    road.closed = true;
  }
  if (pts.size() < 2)
    throw OsmError("way " + std::to_string(way.ID) + " has fewer than two distinct points; it cannot become a road");
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i < n; ++i) {
    bool hasPrev = road.closed || i > 0, hasNext = road.closed || i + 1 < n;
    Vec3 in = hasPrev ? (pts[i] - pts[(i + n - 1) % n]).normalized() : Vec3{};
    Vec3 out = hasNext ? (pts[(i + 1) % n] - pts[i]).normalized() : Vec3{};
    Vec3 dir = in + out;
    if (dir.sqrLength() < 1e-8f) dir = out.sqrLength() > 0 ? out : in;  // a U-turn: follow the way on
    RoadMarkerData m;
    m.position = pts[i];
    m.yaw = HeadingOf(dir);
    road.markers.push_back(m);
  }
  return road;
}

std::vector<RoadData> OSM2Vialith::Convert() const {
  std::vector<RoadData> out;
  if (osmFile.empty()) return out;
  OSMParser map(osmFile);
  for (const OsmWay& w : map.roads) out.push_back(ToRoad(map, w, scale, width));
  return out;
}

}  // namespace Kelvaro::Roadvex
