// Spline commands: triangulate a polygon and build a spline mesh as a Wavefront OBJ file.
#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "command.hpp"
#include "platform/core/atomic_file.hpp"
#include "platform/core/failure.hpp"
#include "track/splines/spline_mesh_builder.hpp"
#include "track/splines/zel_spline.hpp"
#include "track/splines/zel_triangulator.hpp"

namespace roadvex::tools {
namespace {

using namespace Kelvaro::Roadvex;
using nlohmann::json;
using roadvex::platform::Failure;

// Ear clipping takes time growing with the square of the points (or worse for odd shapes).
constexpr std::size_t kMaxPoints = 20000;

float parseFloat(const std::string& text, const std::string& flag) {
  float v = 0.0f;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc{} || p != e || b == e || !std::isfinite(v)) throw Failure("{0} needs a number, got '{1}'", flag, text);
  return v;
}

// [[x, y], [x, y, z], ...] or {"points": [...]}.
std::vector<Vec3> readPoints(const std::string& path) {
  auto text = roadvex::platform::readWholeFile(path);
  if (!text) throw Failure("cannot read '{0}'", path);
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded()) throw Failure("'{0}' is not valid JSON", path);
  const json& pts = doc.is_object() && doc.contains("points") ? doc["points"] : doc;
  if (!pts.is_array()) throw Failure("'{0}': expected a list of points [x, y] or [x, y, z]", path);
  if (pts.size() > kMaxPoints) throw Failure("'{0}': more than {1} points", path, kMaxPoints);
  std::vector<Vec3> out;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const json& p = pts[i];
    if (!p.is_array() || (p.size() != 2 && p.size() != 3)) throw Failure("point {0}: expected [x, y] or [x, y, z]", i);
    Vec3 v;
    for (std::size_t k = 0; k < p.size(); ++k) {
      if (!p[k].is_number() || !std::isfinite(p[k].get<double>()) || std::fabs(p[k].get<double>()) > 1e7)
        throw Failure("point {0}: coordinates must be finite numbers", i);
      v[static_cast<int>(k)] = p[k].get<float>();
    }
    out.push_back(v);
  }
  return out;
}

int runTriangulate(const std::vector<std::string>& args) {
  auto pos = positionalArgs(args, {});
  if (pos.size() != 1) throw Failure("expected one points file (POINTS.json)");
  ZelTriangulator t(readPoints(pos.front()));
  auto indices = t.Triangulate();
  std::size_t n = t.m_points.size();
  std::cout << json{{"indices", indices},
                    {"triangles", indices.size() / 3},
                    {"area", t.area},
                    {"complete", n < 3 || indices.size() == 3 * (n - 2)}}
                   .dump()
            << "\n";
  return 0;
}

int runSplineMesh(const std::vector<std::string>& args) {
  const std::vector<std::string> valueFlags{"--kind", "--out", "--segments", "--handle", "--bevel",
                                            "--depth", "--slope", "--width", "--height"};
  auto pos = positionalArgs(args, valueFlags);
  if (pos.size() != 1) throw Failure("expected one points file (POINTS.json)");
  const std::string* out = flagValue(args, "--out");
  if (!out) throw Failure("--out FILE.obj is required");
  SplineMeshShape shape;
  shape.depth = 1.0f;
  shape.slope = 0.5f;
  shape.height = 1.0f;
  const std::string kind = flagValue(args, "--kind") ? *flagValue(args, "--kind") : "slab";
  if (kind == "slab") shape.kind = SplineMeshKind::Slab;
  else if (kind == "flare") shape.kind = SplineMeshKind::Flare;
  else if (kind == "wall") shape.kind = SplineMeshKind::Wall;
  else throw Failure("--kind must be slab, flare or wall, not '{0}'", kind);
  float segments = 8.0f, handle = 20.0f;
  const std::pair<const char*, float*> numbers[] = {{"--segments", &segments}, {"--handle", &handle},
                                                    {"--bevel", &shape.bevel},   {"--depth", &shape.depth},
                                                    {"--slope", &shape.slope},   {"--width", &shape.width},
                                                    {"--height", &shape.height}};
  for (auto [flag, target] : numbers)
    if (const std::string* v = flagValue(args, flag)) *target = parseFloat(*v, flag);
  if (segments < 1.0f || segments > 256.0f || segments != std::floor(segments))
    throw Failure("--segments must be a whole number from 1 to 256");

  auto control = readPoints(pos.front());
  if (control.size() < 3) throw Failure("a spline mesh needs at least 3 points, got {0}", control.size());
  if (control.size() * static_cast<std::size_t>(segments) > kMaxPoints)
    throw Failure("{0} points x {1} segments is more than {2} curve points; use fewer --segments", control.size(),
                  static_cast<int>(segments), kMaxPoints);
  auto curve = ZelSpline::GetSmoothArray3D(control, static_cast<int>(segments), handle, true);
  MeshData mesh = SplineMeshBuilder::Build(curve, shape);
  std::ostringstream obj;
  obj << "# roadvex-tools splinemesh --kind " << kind << " (" << control.size() << " control points)\n";
  SplineMeshBuilder::WriteObj(mesh, obj, kind.c_str());
  roadvex::platform::writeFileAtomically(*out, obj.str());
  std::cout << json{{"vertices", mesh.vertices.size()}, {"triangles", mesh.triangleCount()}, {"out", *out}}.dump() << "\n";
  return 0;
}

ToolCommand triangulateCommand{"triangulate", "POINTS.json",
                               "ear-clip a polygon: triangle indices and its signed area", runTriangulate};
ToolCommand splineMeshCommand{"splinemesh",
                              "POINTS.json --kind slab|flare|wall --out FILE.obj [--segments N] [--handle H] [--bevel B] "
                              "[--depth D] [--slope S] [--width W] [--height H]",
                              "smooth a closed outline and write its spline mesh as a Wavefront OBJ file",
                              runSplineMesh};

}  // namespace
}  // namespace roadvex::tools
