// Map commands: street-map summary, street-to-road conversion and the Mercator projection.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "command.hpp"
#include "platform/core/atomic_file.hpp"
#include "platform/core/failure.hpp"
#include "track/map_import/mercator_projection.hpp"
#include "track/map_import/osm2vialith.hpp"
#include "track/map_import/osm_parser.hpp"
#include "track/road/road_json.hpp"

namespace roadvex::tools {
namespace {

using Kelvaro::Roadvex::MercatorProjection;
using Kelvaro::Roadvex::OSM2Vialith;
using Kelvaro::Roadvex::OSMParser;
using Kelvaro::Roadvex::OsmWay;
using nlohmann::json;
using roadvex::platform::Failure;

// Progress goes to standard error, leaving standard output to the JSON. Maps under 65536 elements
// report nothing; for larger ones the carriage return rewrites a single line, and the flag records
// that this line still needs ending.
OSMParser loadMap(const std::string& path) {
  auto text = roadvex::platform::readWholeFile(path);
  if (!text) throw Failure("cannot read '{0}'", path);
  bool big = false;
  OSMParser map(*text, [&](std::size_t done, std::size_t total) {
    if (total < 65536) return;
    big = true;
    std::cerr << "\rreading " << path << ": " << done << " / " << total << " elements" << std::flush;
  });
  if (big) std::cerr << "\n";
  if (!map.skippedRoads.empty()) std::cerr << path << ": " << map.skippedRoadsNote() << "\n";
  return map;
}

// Each value flag of the command must be listed in valueFlags, or its value is counted as a second
// positional argument and the call throws.
std::string onePositional(const std::vector<std::string>& args, const std::vector<std::string>& valueFlags,
                          const char* what) {
  auto pos = positionalArgs(args, valueFlags);
  if (pos.size() != 1) throw Failure("expected one {0}", what);
  return pos.front();
}

// The top-level "nodes" is the count for the whole map, while the one inside each road counts the
// ids along that way.
int runOsm(const std::vector<std::string>& args) {
  OSMParser map = loadMap(onePositional(args, {}, "map file (FILE.osm)"));
  json roads = json::array();
  for (const OsmWay& w : map.roads) roads.push_back({{"id", w.ID}, {"type", w.roadType}, {"nodes", w.NodeIDs.size()}});
  json out{{"nodes", map.nodes.size()},
           {"roads", roads},
           {"skipped", map.skippedRoads.size()},
           {"center", json::array({map.center.x, map.center.y, map.center.z})}};
  std::cout << out.dump() << "\n";
  return 0;
}

// Arguments are checked before the map is loaded, so most mistakes are reported without waiting
// for a large file. The way id is the exception: it is parsed only once the map is there.
int runOsm2Road(const std::vector<std::string>& args) {
  const std::vector<std::string> valueFlags{"--way", "--scale", "--width", "--out"};
  const std::string file = onePositional(args, valueFlags, "map file (FILE.osm)");
  const std::string* out = flagValue(args, "--out");
  if (!out) throw Failure("--out ROAD.json is required");
  const std::string* wayArg = flagValue(args, "--way");
  if (wayArg && hasFlag(args, "--longest")) throw Failure("give either --way ID or --longest, not both");
  float scale = 1.0f, width = 12.0f;
  if (const std::string* s = flagValue(args, "--scale")) scale = floatArg(*s, "--scale");
  if (const std::string* w = flagValue(args, "--width")) width = floatArg(*w, "--width");
  if (!(scale > 0.0f)) throw Failure("--scale must be greater than 0");
  if (!(width > 0.0f)) throw Failure("--width must be greater than 0");

  OSMParser map = loadMap(file);
  // The projection stretches the map by 1 / cos(latitude); undone at the map's centre, one unit is
  // one metre on the ground (to within a few parts in a thousand across a city).
  if (hasFlag(args, "--true-size"))
    scale = static_cast<float>(scale / MercatorProjection::scaleFactor(MercatorProjection::yToLat(map.center.z)));
  // With --way this points into map.roads, so map must stay alive and unchanged until the summary
  // is written.
  const OsmWay* way = nullptr;
  if (wayArg) {
    std::int64_t id = 0;
    auto [p, ec] = std::from_chars(wayArg->data(), wayArg->data() + wayArg->size(), id);
    if (ec != std::errc{} || p != wayArg->data() + wayArg->size()) throw Failure("--way needs a way id, got '{0}'", *wayArg);
    // The loop does not stop at a match, so if two roads shared an id the later one would be used.
    for (const OsmWay& w : map.roads)
      if (w.ID == id) way = &w;
    // The skipped list only selects the message: it tells a street cut off by the edge of the
    // extract from an id the map does not have as a road.
    const auto& skipped = map.skippedRoads;
    if (!way && std::find(skipped.begin(), skipped.end(), id) != skipped.end())
      throw Failure("way {0} refers to nodes outside the map; use an extract that holds the whole street", id);
    if (!way) throw Failure("the map has no road with way id {0}", *wayArg);
  } else {
    // Reached with or without --longest, which has no effect beyond its conflict with --way.
    way = OSM2Vialith::LongestRoad(map);
    if (!way) throw Failure("the map '{0}' has no roads", file);
  }
  // By now scale includes the --true-size correction: at latitude 60, where the stretch is 2, a
  // --scale of 1 arrives here as 0.5. Width is passed as given.
  Kelvaro::Roadvex::RoadData road = OSM2Vialith::ToRoad(map, *way, scale, width);
  // Only a file the road reader takes back is written.
  try {
    (void)Kelvaro::Roadvex::parseRoadJson(Kelvaro::Roadvex::writeRoadJson(road));
  } catch (const Failure& e) {
    throw Failure("way {0} does not fit in a road file ({1}); pick another way or a smaller --scale", way->ID, e.what());
  }
  // Comes after the trial read above, so a road the reader refuses never replaces an existing
  // file.
  Kelvaro::Roadvex::saveRoadFile(*out, road);
  // The polyline is measured in map units, so its length is multiplied by scale to match the road
  // written. The scale reported is the corrected one, not the argument.
  json summary{{"way", way->ID},
               {"type", way->roadType},
               {"markers", road.markers.size()},
               {"closed", road.closed},
               {"length", OSM2Vialith::PolylineLength(map, *way) * scale},
               {"scale", scale},
               {"out", *out}};
  std::cout << summary.dump() << "\n";
  return 0;
}

// One pair of numbers serves both directions: a is LON or X and b is LAT or Y, depending on
// --inverse. The error texts follow the same switch.
int runMercator(const std::vector<std::string>& args) {
  const bool inverse = hasFlag(args, "--inverse");
  // A negative value such as -73.9 survives as a positional argument, since only words starting
  // with two dashes are dropped.
  auto pos = positionalArgs(args, {});
  if (pos.size() != 2) throw Failure(inverse ? "expected X Y" : "expected LON LAT");
  double a = numberArg(pos[0], inverse ? "X" : "LON"), b = numberArg(pos[1], inverse ? "Y" : "LAT");
  json out;
  // The bound for X is taken from the projection itself, so the inverse accepts the same span of
  // longitudes as the forward direction. Y has no such bound; any finite number goes through.
  const double maxX = MercatorProjection::lonToX(180.0);
  if (inverse && std::fabs(a) > maxX) throw Failure("X must lie between -{0} and {0} (longitude 180), got {1}", maxX, pos[0]);
  if (!inverse && std::fabs(a) > 180.0) throw Failure("LON must lie between -180 and 180, got {0}", pos[0]);
  if (!inverse && std::fabs(b) > 90.0) throw Failure("LAT must lie between -90 and 90, got {0}", pos[1]);
  if (inverse) {
    // The results come back in the order of the inputs, longitude before latitude, and the names
    // in the JSON depend on it.
    auto [lon, lat] = MercatorProjection::toGeoCoord(a, b);
    out = {{"lon", lon}, {"lat", lat}};
  } else {
    auto [x, y] = MercatorProjection::toPixel(a, b);
    out = {{"x", x}, {"y", y}};
  }
  std::cout << out.dump() << "\n";
  return 0;
}

// These three objects register their commands during static initialisation, before main looks for
// a name. The usage strings are only printed, so a new flag must also be handled in the run
// function.
ToolCommand osmCommand{"osm", "FILE.osm", "summarise a street map: node count, its roads and their centre", runOsm};
ToolCommand osm2roadCommand{"osm2road",
                            "FILE.osm [--way ID | --longest] [--scale S] [--true-size] [--width W] --out ROAD.json",
                            "turn one street (default: the longest) into a road file with markers along it; "
                            "--true-size undoes the projection's stretch, so that a unit is a metre on the ground",
                            runOsm2Road};
ToolCommand mercatorCommand{"mercator", "LON LAT | --inverse X Y",
                            "WGS 84 Mercator projection in metres, or back to degrees", runMercator};

}  // namespace
}  // namespace roadvex::tools
