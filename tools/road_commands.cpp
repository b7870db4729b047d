// Road commands: midline, base mesh and cleaned track of a road data file.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "command.hpp"
#include "platform/core/failure.hpp"
#include "road_tools/base_mesh/base_mesh.hpp"
#include "track/road/road_json.hpp"
#include "track/track_info.hpp"

namespace roadvex::tools {
namespace {

using Kelvaro::Roadvex::RoadData;
using nlohmann::json;
using roadvex::platform::Failure;
using roadvex::platform::Vec3;

// Three commands load one road file, derive geometry from it and print the result as JSON on
// standard output. Each names its own value flags when loading, so that a flag's value isn't
// counted as the road file, and a count other than one throws Failure. The geometry is computed
// before the first character is printed, so a failure up to then leaves the output empty. Point
// lists go through the streaming array writer, with floats shortened on the way.
RoadData loadRoadArgument(const std::vector<std::string>& args, const std::vector<std::string>& valueFlags) {
  const auto positional = positionalArgs(args, valueFlags);
  if (positional.size() != 1) throw Failure("expected one road file (ROAD.json)");
  return Kelvaro::Roadvex::loadRoadFile(positional.front());
}

// A float as the shortest decimal that reads back as the same float.
json number(float v) {
  // A plain cast to double would print 0.1f as 0.10000000149011612. Here to_chars gives "0.1",
  // which strtod reads as the double that prints as 0.1. One byte is held back for the terminator,
  // which to_chars doesn't write. Infinity and NaN survive the trip and are dumped as null.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, v);
  if (ec != std::errc{}) return static_cast<double>(v);
  *end = '\0';
  return std::strtod(buffer, nullptr);
}

json point(const Vec3& v) { return json::array({number(v.x), number(v.y), number(v.z)}); }

// A JSON array written value by value: a long road's points never sit in memory as one document.
template <class T, class ToJson>
void writeArray(std::ostream& out, const std::vector<T>& values, ToJson toJson) {
  out << '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The comma goes before each value but the first, so an empty vector prints as [].
    if (i) out << ',';
    out << toJson(values[i]).dump();
  }
  out << ']';
}

int runMidline(const std::vector<std::string>& args) {
  const RoadData road = loadRoadArgument(args, {"--resolution"});
  float resolution = 1.0f;
  // The range check that follows is negated so that NaN fails it as well. 0.005 is refused, while
  // -1, exactly representable as a float, skips the range.
  if (const std::string* r = flagValue(args, "--resolution")) resolution = floatArg(*r, "--resolution");
  // Finer spacing than this only makes huge outputs; -1 asks for the automatic spacing.
  if (resolution != -1.0f && !(resolution >= 0.01f)) throw Failure("--resolution must be at least 0.01 (or -1)");
  writeArray(std::cout, Kelvaro::Roadvex::roadMidline(road, resolution), point);
  std::cout << "\n";
  return 0;
}

int runBaseMesh(const std::vector<std::string>& args) {
  const RoadData road = loadRoadArgument(args, {"--width"});
  float width = road.width;
  if (const std::string* w = flagValue(args, "--width")) width = floatArg(*w, "--width");
  // Also covers the width taken from the road file, and refuses NaN because that comparison is
  // false.
  if (!(width > 0.0f)) throw Failure("--width must be greater than 0");
  std::vector<Vec3> vertices;
  std::vector<std::int32_t> quads;
  std::vector<float> positions;
  Kelvaro::Roadvex::CreateBaseMeshQuad(Kelvaro::Roadvex::roadMarkerPoses(road), road.closed, road.position, vertices,
                                       quads, positions, width);
  std::cout << "{\"vertices\":";
  writeArray(std::cout, vertices, point);
  std::cout << ",\"quads\":";
  writeArray(std::cout, quads, [](std::int32_t i) { return json(i); });
  std::cout << ",\"positions\":";
  writeArray(std::cout, positions, number);
  std::cout << "}\n";
  return 0;
}

// Builds the track from a midline at spacing 1 and reports its length and point counts.
int runTrack(const std::vector<std::string>& args) {
  const RoadData road = loadRoadArgument(args, {});
  const auto line = Kelvaro::Roadvex::roadMidline(road, 1.0f);
  const Kelvaro::Roadvex::TrackInfo track(line);
  // Summed in double, since adding many short float distances to a growing float total loses
  // digits.
  double length = 0.0;
  // Starts at 1 so that i - 1 is valid; a track of no points or one point has length 0.
  for (std::size_t i = 1; i < track.midline.size(); ++i) length += Vec3::distance(track.midline[i - 1], track.midline[i]);
  // The + 1 allows for one point more in the track than in the road: 100 road points and 101 track
  // points give 0 removed, 99 track points give 2. An empty road reports 0 without the unsigned
  // subtraction.
  std::cout << json{{"length", length},
                    {"points", track.midline.size()},
                    {"roadPoints", line.size()},
                    {"removed", line.empty() ? 0 : line.size() + 1 - track.midline.size()}}
                   .dump()
            << "\n";
  return 0;
}

ToolCommand midlineCommand{"midline", "ROAD.json [--resolution R]",
                           "print the road's midline (points R units apart, default 1; -1 = automatic) as a JSON "
                           "array of [x, y, z]",
                           runMidline};
ToolCommand baseMeshCommand{"basemesh", "ROAD.json [--width W]",
                            "print the road's base mesh strip W units wide (default: the road's width) as "
                            "{\"vertices\":[[x,y,z]...],\"quads\":[i...],\"positions\":[d...]}",
                            runBaseMesh};
ToolCommand trackCommand{"track", "ROAD.json",
                         "print the cleaned track midline: {\"length\": polyline length, \"points\": point count, "
                         "\"roadPoints\": points before cleaning, \"removed\": points the cleaning dropped}",
                         runTrack};

}  // namespace
}  // namespace roadvex::tools
