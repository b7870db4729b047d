/*
 * Turns JSON text into checked points or surface areas. Both parsers accept a bare array or an
 * object wrapping one, and pass each coordinate they keep through the same range check, so a bad
 * value is reported with the index of its point or area. The first bad element throws, so a caller
 * gets the complete list or none of it.
 */
#include "json_inputs.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/failure.hpp"
#include "platform/core/json_reader.hpp"
#include "road_tools/surface/surface_type.hpp"

namespace roadvex::tools {

using Kelvaro::Roadvex::IsSurfaceType;
using Kelvaro::Roadvex::ParseSurfaceType;
using Kelvaro::Roadvex::SurfaceType;
using nlohmann::json;
using roadvex::platform::Failure;

namespace {

json parseDocument(std::string_view text, const std::string& source) {
  return roadvex::platform::parseJson(text, "'" + source + "'");
}

// The limit is inclusive: with a limit of 1e7, 10000000 passes and 10000001 throws. The finite
// test is separate because a NaN compares false with everything and would slip past the limit.
double coordinate(const json& v, double limit, const std::string& where) {
  if (!v.is_number()) throw Failure("{0}: coordinates must be numbers", where);
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > limit)
    throw Failure("{0}: coordinate {1} is out of range (at most {2} either side of 0)", where, d, limit);
  return d;
}

// The number is tested with IsSurfaceType before the cast, since a cast alone would turn any
// integer into a SurfaceType.
SurfaceType surfaceOf(const json& v, const std::string& where) {
  if (v.is_string()) {
    if (auto t = ParseSurfaceType(v.get_ref<const std::string&>())) return *t;
    throw Failure("{0}: unknown surface type '{1}'", where, v.get_ref<const std::string&>());
  }
  if (v.is_number_integer() && IsSurfaceType(v.get<int>())) return static_cast<SurfaceType>(v.get<int>());
  throw Failure("{0}: \"surface\" must be a surface type name such as \"GRAVEL\"", where);
}

}  // namespace

std::vector<InputPoint> parsePoints(std::string_view text, const std::string& source, const PointLimits& limits) {
  const json doc = parseDocument(text, source);
  // An object without "points" is kept as it is and then refused by the array test below. The
  // reference points into doc, so doc must outlive the loop.
  const json& pts = doc.is_object() && doc.contains("points") ? doc["points"] : doc;
  if (!pts.is_array()) throw Failure("'{0}': expected a list of points [x, y] or [x, y, z]", source);
  // Tested before the reserve, so an oversized list costs no further memory. Exactly maxPoints is
  // still accepted.
  if (pts.size() > limits.maxPoints) throw Failure("'{0}': more than {1} points", source, limits.maxPoints);
  std::vector<InputPoint> out;
  out.reserve(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const json& p = pts[i];
    const std::string where = "point " + std::to_string(i);
    if (!p.is_array() || (p.size() != 2 && p.size() != 3)) throw Failure("{0}: expected [x, y] or [x, y, z]", where);
    InputPoint v;
    v.x = coordinate(p[0], limits.maxCoordinate, where);
    v.y = coordinate(p[1], limits.maxCoordinate, where);
    if (p.size() == 3) v.z = coordinate(p[2], limits.maxCoordinate, where);
    out.push_back(v);
  }
  return out;
}

std::vector<InputArea> parseAreas(std::string_view text, const std::string& source) {
  const json doc = parseDocument(text, source);
  const json& areas = doc.is_object() && doc.contains("areas") ? doc["areas"] : doc;
  if (!areas.is_array()) throw Failure("'{0}': expected a list of areas (or {{\"areas\": [...]}})", source);
  std::vector<InputArea> out;
  out.reserve(areas.size());
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const std::string where = "area " + std::to_string(i);
    const json& a = areas[i];
    if (!a.is_object() || !a.contains("points") || !a["points"].is_array())
      throw Failure("{0}: needs \"points\", a list of [x, z]", where);
    InputArea area;
    if (a.contains("surface")) area.surface = surfaceOf(a["surface"], where);
    const json& pts = a["points"];
    if (pts.size() < 3 || pts.size() > kMaxAreaPoints)
      throw Failure("{0}: needs 3 to {1} points, has {2}", where, kMaxAreaPoints, pts.size());
    area.outline.reserve(pts.size());
    for (const json& p : pts) {
      if (!p.is_array() || (p.size() != 2 && p.size() != 3)) throw Failure("{0}: each point is [x, z] or [x, y, z]", where);
      // The last element is z in both forms: [4, 7] and [4, 9, 7] both give x 4 and z 7. The
      // middle value is not looked at, not even for its type.
      area.outline.push_back({static_cast<float>(coordinate(p[0], kMaxAreaCoordinate, where)), 0.0f,
                              static_cast<float>(coordinate(p[p.size() - 1], kMaxAreaCoordinate, where))});
    }
    out.push_back(std::move(area));
  }
  return out;
}

}  // namespace roadvex::tools
