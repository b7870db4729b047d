/*
 * Reads road JSON into RoadData, writes it back, and works out marker poses and a midline from the
 * data with no scene. Loading runs from file to text to JSON value to the small typed readers,
 * which are handed the path of their field so that a failure can name it. Errors leave as Failure
 * exceptions, so a caller gets a fully read road or none. The midline goes through roadMarkerPoses
 * first, because that step supplies the two markers a new road lacks.
 */
#include "track/road/road_json.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/core/atomic_file.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/json_reader.hpp"
#include "track/road/road_geometry.hpp"

namespace Kelvaro::Roadvex {

using nlohmann::json;
using roadvex::platform::Failure;
using roadvex::platform::Quat;

namespace {

// 64 MiB, or 67108864 bytes. The size is compared before the file is read, so an oversized file is
// not pulled into memory.
constexpr std::uintmax_t kMaxRoadFileBytes = 64u * 1024u * 1024u;

// Being [[noreturn]] lets readMode end on a call to it without returning a value.
[[noreturn]] void fail(const std::string& field, const std::string& problem) {
  throw Failure("road data: \"{0}\" {1}", field, problem);
}

// Accepts whole and fractional JSON numbers. The limit holds for the magnitude and is inclusive:
// with 1.0e6, -1000000 passes and 1000000.5 fails.
float readFloat(const json& value, const std::string& field, float limit) {
  if (!value.is_number()) fail(field, "must be a number");
  const double d = value.get<double>();
  if (!std::isfinite(d)) fail(field, "must be a finite number");
  // Compared as a double before narrowing: 1000000.01 would round to 1000000 as a float and slip
  // past the limit.
  if (std::fabs(d) > static_cast<double>(limit)) fail(field, "is out of range");
  return static_cast<float>(d);
}

// The index is added to the path, so a bad y in the third marker is reported as
// "markers[2].position[1]".
Vec3 readVec3(const json& value, const std::string& field) {
  if (!value.is_array() || value.size() != 3) fail(field, "must be an array of three numbers [x, y, z]");
  return {readFloat(value[0], field + "[0]", kRoadMaxCoordinate), readFloat(value[1], field + "[1]", kRoadMaxCoordinate),
          readFloat(value[2], field + "[2]", kRoadMaxCoordinate)};
}

bool readBool(const json& value, const std::string& field) {
  if (!value.is_boolean()) fail(field, "must be true or false");
  return value.get<bool>();
}

// Takes the exact, case-sensitive names or the whole numbers 0 and 1. Other strings and numbers,
// 1.0 included, drop through to the failure at the end.
Mode readMode(const json& value, const std::string& field) {
  if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    if (s == "Relative") return Mode::Relative;
    if (s == "Absolute") return Mode::Absolute;
  } else if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v == 0) return Mode::Relative;
    if (v == 1) return Mode::Absolute;
  }
  fail(field, "must be \"Relative\" or \"Absolute\"");
}

// A marker must have a position; the other keys keep RoadMarkerData's defaults when absent. A key
// that is present with null counts as present and fails its type check.
RoadMarkerData readMarker(const json& value, const std::string& field) {
  if (!value.is_object()) fail(field, "must be an object");
  RoadMarkerData m;
  auto has = [&](const char* key) { return value.contains(key); };
  auto name = [&](const char* key) { return field + "." + key; };
  if (!has("position")) fail(name("position"), "is missing");
  m.position = readVec3(value["position"], name("position"));
  if (has("yaw")) m.yaw = readFloat(value["yaw"], name("yaw"), 1.0e6f);
  if (has("start")) m.start = readBool(value["start"], name("start"));
  if (has("end")) m.end = readBool(value["end"], name("end"));
  if (m.start && m.end) fail(field, "cannot both start and end a straight section");
  if (has("mode")) m.mode = readMode(value["mode"], name("mode"));
  if (has("heightOffset")) m.heightOffset = readFloat(value["heightOffset"], name("heightOffset"), kRoadMaxCoordinate);
  if (has("height")) m.height = readFloat(value["height"], name("height"), kRoadMaxCoordinate);
  if (has("elevationResolution")) {
    const json& e = value["elevationResolution"];
    if (!e.is_number_integer()) fail(name("elevationResolution"), "must be a whole number");
    // The range is tested on 64 bits before narrowing, so 4294967297 is refused instead of
    // wrapping to 1.
    const auto v = e.get<std::int64_t>();
    if (v < 0 || v > kRoadMaxElevationResolution)
      fail(name("elevationResolution"), "must lie between 0 and " + std::to_string(kRoadMaxElevationResolution));
    m.elevationResolution = static_cast<std::int32_t>(v);
  }
  if (has("leftTilt")) m.leftTilt = readFloat(value["leftTilt"], name("leftTilt"), kRoadMaxCoordinate);
  if (has("rightTilt")) m.rightTilt = readFloat(value["rightTilt"], name("rightTilt"), kRoadMaxCoordinate);
  return m;
}

// A float as the shortest decimal that reads back as the same float.
json number(float v) {
  // Large enough for the shortest form of any float plus the terminator, which to_chars does not
  // write but strtod needs.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  if (ec != std::errc{}) return static_cast<double>(v);
  *end = '\0';
  // Going through text keeps the file short: 0.1f becomes the double 0.1 and prints as 0.1, where
  // a plain cast would print 0.10000000149011612.
  return std::strtod(buffer, nullptr);
}

json vec3(const Vec3& v) { return json::array({number(v.x), number(v.y), number(v.z)}); }

}  // namespace

RoadData parseRoadJson(const json& value) {
  if (!value.is_object()) fail("(road)", "must be a JSON object");
  RoadData road;
  if (value.contains("position")) road.position = readVec3(value["position"], "position");
  if (value.contains("width")) {
    road.width = readFloat(value["width"], "width", kRoadMaxCoordinate);
    // Tested after narrowing: 1e-60 is positive as a double but turns into 0 as a float, and is
    // refused here.
    if (!(road.width > 0.0f)) fail("width", "must be greater than 0");
  }
  if (value.contains("closed")) road.closed = readBool(value["closed"], "closed");
  if (value.contains("markers")) {
    const json& markers = value["markers"];
    if (!markers.is_array()) fail("markers", "must be an array of marker objects");
    // The count is checked before the reserve, so the list's size cannot drive a huge allocation.
    if (markers.size() > kRoadMaxMarkers) fail("markers", "holds more than " + std::to_string(kRoadMaxMarkers) + " markers");
    road.markers.reserve(markers.size());
    for (std::size_t i = 0; i < markers.size(); ++i)
      road.markers.push_back(readMarker(markers[i], "markers[" + std::to_string(i) + "]"));
  }
  return road;
}

RoadData parseRoadJsonText(std::string_view text) { return parseRoadJson(roadvex::platform::parseJson(text, "road data")); }

RoadData loadRoadFile(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // The error_code overload keeps a missing file from raising a filesystem exception, so callers
  // have just Failure to handle.
  if (ec) throw Failure("road file {0}: cannot be read ({1})", path.string(), ec.message());
  if (size > kMaxRoadFileBytes) throw Failure("road file {0}: larger than {1} bytes", path.string(), kMaxRoadFileBytes);
  // The file can still disappear between the size query and this read, hence the second test.
  const auto text = roadvex::platform::readWholeFile(path);
  if (!text) throw Failure("road file {0}: cannot be read", path.string());
  try {
    return parseRoadJsonText(*text);
  } catch (const Failure& e) {
    // Puts the path in front of the inner message, giving for example: road file a.json: road
    // data: "width" must be greater than 0.
    throw Failure("road file {0}: {1}", path.string(), e.what());
  }
}

// Optional marker fields are written when they differ from the defaults in RoadMarkerData, and
// readMarker fills in the same defaults. If a default changes there, the tests below must change
// with it, or a skipped field would read back as another value.
json writeRoadJson(const RoadData& road) {
  json out = json::object();
  out["position"] = vec3(road.position);
  out["width"] = number(road.width);
  out["closed"] = road.closed;
  json markers = json::array();
  for (const RoadMarkerData& m : road.markers) {
    json j = json::object();
    j["position"] = vec3(m.position);
    j["yaw"] = number(m.yaw);
    if (m.start) j["start"] = true;
    if (m.end) j["end"] = true;
    if (m.mode == Mode::Absolute) j["mode"] = "Absolute";
    if (m.heightOffset != 0.0f) j["heightOffset"] = number(m.heightOffset);
    if (m.height != 0.0f) j["height"] = number(m.height);
    if (m.elevationResolution != 0) j["elevationResolution"] = m.elevationResolution;
    if (m.leftTilt != 0.0f) j["leftTilt"] = number(m.leftTilt);
    if (m.rightTilt != 0.0f) j["rightTilt"] = number(m.rightTilt);
    markers.push_back(std::move(j));
  }
  out["markers"] = std::move(markers);
  return out;
}

std::string writeRoadJsonText(const RoadData& road, int indent) { return writeRoadJson(road).dump(indent) + "\n"; }

void saveRoadFile(const std::filesystem::path& path, const RoadData& road) {
  roadvex::platform::writeFileAtomically(path, writeRoadJsonText(road));
}

// The result holds at least two poses. Marker positions are added to the road's position as they
// are, with no rotation or scale.
std::vector<MarkerPose> roadMarkerPoses(const RoadData& road) {
  std::vector<MarkerPose> poses;
  poses.reserve(std::max<std::size_t>(2, road.markers.size()));
  for (const RoadMarkerData& m : road.markers) poses.push_back(MarkerPose::FromYaw(road.position + m.position, m.yaw));
  // The creation step's markers: 20 units apart along x, ending at the road's position; each faces
  // the next marker when there is one, else copies the previous marker's heading.
  const auto n = static_cast<std::int32_t>(poses.size());
  // Runs for roads with no marker or one. With n = 0 the offsets are 20 and 0, so the markers land
  // at x - 20 and x; with n = 1 the single offset is 0.
  for (std::int32_t k = n; k < 2; ++k) {
    const float offset = 20.0f - 20.0f * static_cast<float>(n) - 20.0f * static_cast<float>(k - n);
    MarkerPose p = MarkerPose::FromYaw(road.position - Vec3{offset, 0.0f, 0.0f}, 0.0f);
    poses.push_back(p);
    const std::size_t count = poses.size();
    const std::size_t index = static_cast<std::size_t>(k);
    // The pose just pushed is the last in the list, so a next marker exists here when the road is
    // closed, and it is marker 0.
    const bool hasNext = index + 1 < count || road.closed;
    if (hasNext) {
      const MarkerPose& next = poses[index + 1 < count ? index + 1 : 0];
      float yaw = 0.0f;
      const Vec3 d = next.position - p.position;
      // Points closer than 1e-6 units give no usable direction, so the look angle stays 0. This
      // happens for the first pose of an empty closed road, which is its own next marker.
      if (d.sqrLength() > 1e-12f) yaw = Quat::lookRotation(d).eulerAngles().y;
      // Turns a look angle into a heading, where 0 runs along +x: looking along +x is 90, and 90 +
      // 270 = 360, heading 0. On an empty closed road the second marker looks back along -x, 270 +
      // 270 = 540, heading 180.
      poses[index] = MarkerPose::FromYaw(p.position, Quat::yaw(yaw + 270.0f).eulerAngles().y);
    } else if (index > 0) {
      poses[index] = MarkerPose::FromYaw(p.position, poses[index - 1].yaw);
    }
  }
  return poses;
}

std::vector<Vec3> roadMidline(const RoadData& road, float resolution) {
  double total = 0.0;
  const auto chain = RoadGeometry::BuildChain(roadMarkerPoses(road), road.closed, total);
  std::vector<Vec3> out;
  // Leaves before MidlineStep, so an invalid resolution is not reported when there is no chain to
  // sample.
  if (chain.empty()) return out;
  RoadGeometry::SampleMidline(chain, RoadGeometry::MidlineStep(resolution, static_cast<float>(total)), out);
  return out;
}

}  // namespace Kelvaro::Roadvex
