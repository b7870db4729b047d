// Surface-map commands: build a map from area outlines and look a point up in one.
#include <charconv>
#include <cmath>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "command.hpp"
#include "platform/core/atomic_file.hpp"
#include "platform/core/failure.hpp"
#include "road_tools/surface/quorra_area.hpp"
#include "road_tools/surface/quorra_file.hpp"
#include "road_tools/surface/surface_type.hpp"

namespace roadvex::tools {
namespace {

using namespace Kelvaro::Roadvex;
using nlohmann::json;
using roadvex::platform::Failure;

// Ear clipping an outline takes time growing with the cube of its points in the worst case.
constexpr std::size_t kMaxAreaPoints = 4000;
constexpr double kMaxCoordinate = 1.0e7;

float parseCoordinate(const std::string& text, const char* what) {
  float v = 0.0f;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc{} || p != e || b == e || !std::isfinite(v)) throw Failure("{0} needs a number, got '{1}'", what, text);
  return v;
}

float coordinate(const json& v, const std::string& where) {
  if (!v.is_number()) throw Failure("{0}: coordinates must be numbers", where);
  double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > kMaxCoordinate) throw Failure("{0}: coordinate {1} is out of range", where, d);
  return static_cast<float>(d);
}

SurfaceType surfaceOf(const json& v, const std::string& where) {
  if (v.is_string()) {
    if (auto t = ParseSurfaceType(v.get<std::string>())) return *t;
    throw Failure("{0}: unknown surface type '{1}'", where, v.get<std::string>());
  }
  if (v.is_number_integer() && IsSurfaceType(v.get<int>())) return static_cast<SurfaceType>(v.get<int>());
  throw Failure("{0}: \"surface\" must be a surface type name such as \"GRAVEL\"", where);
}

// {"areas": [{"surface": "GRAVEL", "points": [[x, z], ...]}, ...]} or the bare list; points may
// also be [x, y, z] (y is ignored).
std::vector<QuorraTriangle> readAreas(const std::string& path, std::size_t& areaCount) {
  auto text = roadvex::platform::readWholeFile(path);
  if (!text) throw Failure("cannot read '{0}'", path);
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded()) throw Failure("'{0}' is not valid JSON", path);
  const json& areas = doc.is_object() && doc.contains("areas") ? doc["areas"] : doc;
  if (!areas.is_array()) throw Failure("'{0}': expected a list of areas (or {{\"areas\": [...]}})", path);
  std::vector<QuorraTriangle> tris;
  areaCount = areas.size();
  std::size_t totalPoints = 0;
  for (const json& a : areas)
    if (a.is_object() && a.contains("points") && a["points"].is_array()) totalPoints += a["points"].size();
  const bool showProgress = totalPoints >= 5000;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    const std::string where = "area " + std::to_string(i);
    const json& a = areas[i];
    if (!a.is_object() || !a.contains("points") || !a["points"].is_array())
      throw Failure("{0}: needs \"points\", a list of [x, z]", where);
    SurfaceType type = surfaceOf(a.value("surface", json("TARMAC")), where);
    const json& pts = a["points"];
    if (pts.size() < 3 || pts.size() > kMaxAreaPoints)
      throw Failure("{0}: needs 3 to {1} points, has {2}", where, kMaxAreaPoints, pts.size());
    std::vector<Vec3> outline;
    for (const json& p : pts) {
      if (!p.is_array() || (p.size() != 2 && p.size() != 3)) throw Failure("{0}: each point is [x, z] or [x, y, z]", where);
      outline.push_back({coordinate(p[0], where), 0.0f, coordinate(p[p.size() - 1], where)});
    }
    auto t = QuorraArea::TrianglesOf(outline, type);
    tris.insert(tris.end(), t.begin(), t.end());
    if (showProgress) std::cerr << "\rtriangulating areas: " << (i + 1) << " / " << areas.size() << std::flush;
  }
  if (showProgress) std::cerr << "\n";
  return tris;
}

int runSurfaceBuild(const std::vector<std::string>& args) {
  auto pos = positionalArgs(args, {"--out"});
  if (pos.size() != 1) throw Failure("expected one areas file (AREAS.json)");
  const std::string* out = flagValue(args, "--out");
  if (!out) throw Failure("--out FILE is required");
  std::size_t areas = 0;
  auto tris = readAreas(pos.front(), areas);
  QuorraTree tree = QuorraFile::Build(tris);
  auto bytes = QuorraFile::Write(tree);
  roadvex::platform::writeFileAtomically(*out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  int depth = 0;
  for (const auto& n : tree.nodes) depth = std::max(depth, n->currentDepth);
  std::cout << json{{"areas", areas},
                    {"triangles", tree.root() ? tree.root()->triangles.size() : 0},
                    {"nodes", tree.nodes.size()},
                    {"depth", depth},
                    {"bytes", bytes.size()},
                    {"out", *out}}
                   .dump()
            << "\n";
  return 0;
}

int runSurface(const std::vector<std::string>& args) {
  auto pos = positionalArgs(args, {"--default"});
  if (pos.size() != 3) throw Failure("expected FILE X Z");
  SurfaceType fallback = SurfaceType::DIRT;
  if (const std::string* d = flagValue(args, "--default")) {
    auto t = ParseSurfaceType(*d);
    if (!t) throw Failure("--default: unknown surface type '{0}'", *d);
    fallback = *t;
  }
  float x = parseCoordinate(pos[1], "X"), z = parseCoordinate(pos[2], "Z");
  auto text = roadvex::platform::readWholeFile(pos[0]);
  if (!text) throw Failure("cannot read '{0}'", pos[0]);
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
  QuorraTree tree = QuorraFile::Read(bytes);  // QuorraFormatError reaches the caller as an error
  SurfaceType t = tree.Lookup({x, 0.0f, z}, fallback);
  std::cout << json{{"x", x}, {"z", z}, {"surface", SurfaceTypeName(t)}}.dump() << "\n";
  return 0;
}

ToolCommand surfaceBuildCommand{"surface-build", "AREAS.json --out FILE",
                                "triangulate surface areas and write the surface-type map", runSurfaceBuild};
ToolCommand surfaceCommand{"surface", "FILE X Z [--default TYPE]",
                           "the surface type at a ground point of a surface-type map", runSurface};

}  // namespace
}  // namespace roadvex::tools
