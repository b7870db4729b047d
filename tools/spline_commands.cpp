// Spline commands: triangulate a polygon and build a spline mesh as a Wavefront OBJ file.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "command.hpp"
#include "json_inputs.hpp"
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
// Projected map coordinates reach about 3.5e7 m (latitude 89.5 degrees).
constexpr double kMaxMapCoordinate = 1.0e8;

// The cap on the number of points is the same for both commands, while the coordinate limit is the
// caller's: 1e8 for triangulate, 1e7 for splinemesh. An unreadable file ends in a Failure, so
// callers go straight on with parsed points.
std::vector<InputPoint> readPoints(const std::string& path, double maxCoordinate) {
  auto text = roadvex::platform::readWholeFile(path);
  if (!text) throw Failure("cannot read '{0}'", path);
  return parsePoints(*text, path, {kMaxPoints, maxCoordinate});
}

// Prints its JSON line only after a complete cut; every other outcome leaves as a Failure before
// anything reaches stdout. The outline is shifted before cutting, which does not alter the area,
// since area does not depend on position.
int runTriangulate(const std::vector<std::string>& args) {
  auto pos = positionalArgs(args, {});
  if (pos.size() != 1) throw Failure("expected one points file (POINTS.json)");
  const auto input = readPoints(pos.front(), kMaxMapCoordinate);
  // Taken relative to the middle of their box (in double) before they become floats, so that an
  // outline in map coordinates keeps its shape to the centimetre.
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  // The first point seeds both bounds. Starting from the zeros above would pull the box to the
  // origin: for x from 3000000 to 3000100 the middle would be 1500050 instead of 3000050. With no
  // points the loop is skipped and the middle stays at 0, 0.
  for (std::size_t i = 0; i < input.size(); ++i) {
    const double c[2] = {input[i].x, input[i].y};
    for (int k = 0; k < 2; ++k) {
      lo[k] = i == 0 ? c[k] : std::min(lo[k], c[k]);
      hi[k] = i == 0 ? c[k] : std::max(hi[k], c[k]);
    }
  }
  const double mid[2] = {0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1])};
  std::vector<Vec3> local;
  local.reserve(input.size());
  // The subtraction has to happen before the cast: near 3.5e7 neighbouring floats are 4 m apart,
  // so casting first would already have lost the shape. Only x and y are shifted; z is cast as it
  // was read.
  for (const InputPoint& p : input)
    local.push_back({static_cast<float>(p.x - mid[0]), static_cast<float>(p.y - mid[1]), static_cast<float>(p.z)});
  ZelTriangulator t(std::move(local));
  // The count comes from the triangulator, not from the input size, because a repeated closing
  // point is not a corner. This check must stay ahead of the subtraction below, where a count
  // under 2 would wrap to a huge unsigned number.
  const int corners = t.CornerCount();
  if (corners < 3) throw Failure("a polygon needs at least 3 distinct points, got {0}", corners);
  auto indices = t.Triangulate();
  // A simple polygon with n corners always cuts into n - 2 triangles, so a square must give 2
  // triangles, which is 6 indices. Any other count means the cut did not cover the outline, and
  // the partial result is thrown away.
  const std::size_t found = indices.size() / 3, wanted = static_cast<std::size_t>(corners - 2);
  if (found != wanted)
    throw Failure("the outline is not a simple polygon (it crosses or touches itself): only {0} of its {1} triangles "
                  "could be cut",
                  found, wanted);
  std::cout << json{{"indices", indices}, {"triangles", found}, {"area", t.area}, {"complete", true}}.dump() << "\n";
  return 0;
}

// Checks the options first, then reads the points, smooths them, builds the mesh and formats it in
// memory. The output file is touched only at the end, so a bad option or outline leaves an
// existing file as it was.
int runSplineMesh(const std::vector<std::string>& args) {
  // Flags followed by a value, listed so that the 4 in "--segments 4" is not counted as a second
  // points file. A numeric flag added to the table below has to be added here too.
  const std::vector<std::string> valueFlags{"--kind", "--out", "--segments", "--handle", "--bevel",
                                            "--depth", "--slope", "--width", "--height"};
  auto pos = positionalArgs(args, valueFlags);
  if (pos.size() != 1) throw Failure("expected one points file (POINTS.json)");
  const std::string* out = flagValue(args, "--out");
  if (!out) throw Failure("--out FILE.obj is required");
  SplineMeshShape shape;
  // These defaults must be set before the flag table is applied, which overwrites them. Bevel and
  // width keep whatever SplineMeshShape starts with.
  shape.depth = 1.0f;
  shape.slope = 0.5f;
  shape.height = 1.0f;
  const std::string kind = flagValue(args, "--kind") ? *flagValue(args, "--kind") : "slab";
  if (kind == "slab") shape.kind = SplineMeshKind::Slab;
  else if (kind == "flare") shape.kind = SplineMeshKind::Flare;
  else if (kind == "wall") shape.kind = SplineMeshKind::Wall;
  else throw Failure("--kind must be slab, flare or wall, not '{0}'", kind);
  // Segments is a float only so that it can share the table with the other numbers; it is checked
  // to be whole before it is cast.
  float segments = 8.0f, handle = 20.0f;
  const std::pair<const char*, float*> numbers[] = {{"--segments", &segments}, {"--handle", &handle},
                                                    {"--bevel", &shape.bevel},   {"--depth", &shape.depth},
                                                    {"--slope", &shape.slope},   {"--width", &shape.width},
                                                    {"--height", &shape.height}};
  // Each target is written only when its flag is present, so an absent flag leaves the default in
  // place.
  for (auto [flag, target] : numbers)
    if (const std::string* v = flagValue(args, flag)) *target = floatArg(*v, flag);
  // 8.5 fails because its floor is 8. A NaN would slip through both range tests but is caught by
  // the last one, as it is unequal even to itself.
  if (segments < 1.0f || segments > 256.0f || segments != std::floor(segments))
    throw Failure("--segments must be a whole number from 1 to 256");

  std::vector<Vec3> control;
  // These points are not recentred, so the mesh stays in the coordinates of the input. The limit
  // is tighter than for triangulate for that reason: at 1e7 a float still resolves 1 m.
  for (const InputPoint& p : readPoints(pos.front(), 1.0e7))
    control.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
  if (control.size() < 3) throw Failure("a spline mesh needs at least 3 points, got {0}", control.size());
  // Tested before smoothing, so an oversized curve is never built. With 8 segments, 2500 points
  // give exactly 20000 and pass, while 2501 give 20008 and fail.
  if (control.size() * static_cast<std::size_t>(segments) > kMaxPoints)
    throw Failure("{0} points x {1} segments is more than {2} curve points; use fewer --segments", control.size(),
                  static_cast<int>(segments), kMaxPoints);
  auto curve = ZelSpline::GetSmoothArray3D(control, static_cast<int>(segments), handle, true);
  MeshData mesh = SplineMeshBuilder::Build(curve, shape);
  std::ostringstream obj;
  obj << "# roadvex-tools splinemesh --kind " << kind << " (" << control.size() << " control points)\n";
  SplineMeshBuilder::WriteObj(mesh, obj, kind.c_str());
  // The summary is printed after this write, so a JSON line on stdout means that the file was
  // written.
  roadvex::platform::writeFileAtomically(*out, obj.str());
  std::cout << json{{"vertices", mesh.vertices.size()}, {"triangles", mesh.triangleCount()}, {"out", *out}}.dump() << "\n";
  return 0;
}

ToolCommand triangulateCommand{"triangulate", "POINTS.json",
                               "ear-clip a simple polygon (a repeated closing point is fine): triangle indices and "
                               "its signed area; fails when the outline crosses itself",
                               runTriangulate};
ToolCommand splineMeshCommand{"splinemesh",
                              "POINTS.json --kind slab|flare|wall --out FILE.obj [--segments N] [--handle H] [--bevel B] "
                              "[--depth D] [--slope S] [--width W] [--height H]",
                              "smooth a closed outline and write its spline mesh as a Wavefront OBJ file",
                              runSplineMesh};

}  // namespace
}  // namespace roadvex::tools
