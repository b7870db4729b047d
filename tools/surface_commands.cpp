// Surface-map commands: build a map from area outlines and look a point up in one.
#include <charconv>
#include <cmath>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "command.hpp"
#include "json_inputs.hpp"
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

// Joins the triangles of all areas into one list, in input order. The number of areas is handed
// back through areaCount, since it can't be told from the joined list. One bad outline fails the
// whole run, so a map is never built with an area left out.
std::vector<QuorraTriangle> readAreas(const std::string& path, std::size_t& areaCount) {
  auto text = roadvex::platform::readWholeFile(path);
  if (!text) throw Failure("cannot read '{0}'", path);
  const std::vector<InputArea> areas = parseAreas(*text, path);
  areaCount = areas.size();
  std::size_t totalPoints = 0;
  for (const InputArea& a : areas) totalPoints += a.outline.size();
  // The limit is on the points of all areas together, so one outline of 5000 points and 100
  // outlines of 50 both show progress. It goes to stderr, which keeps stdout to the JSON line
  // alone.
  const bool showProgress = totalPoints >= 5000;
  std::vector<QuorraTriangle> tris;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    // Starts as false for each area, so that success with one outline can't carry over to the
    // next. The index in the message counts from 0.
    bool whole = false;
    auto t = QuorraArea::TrianglesOf(areas[i].outline, areas[i].surface, &whole);
    if (!whole)
      throw Failure("area {0}: the outline is not a simple polygon (it crosses or touches itself, or has fewer than 3 "
                    "distinct points): only {1} of its triangles could be cut",
                    i, t.size());
    tris.insert(tris.end(), t.begin(), t.end());
    if (showProgress) std::cerr << "\rtriangulating areas: " << (i + 1) << " / " << areas.size() << std::flush;
  }
  if (showProgress) std::cerr << "\n";
  return tris;
}

// Every area is cut and the whole map is serialised in memory before the output is written, so a
// failure on the way leaves an existing map untouched.
int runSurfaceBuild(const std::vector<std::string>& args) {
  auto pos = positionalArgs(args, {"--out"});
  if (pos.size() != 1) throw Failure("expected one areas file (AREAS.json)");
  const std::string* out = flagValue(args, "--out");
  if (!out) throw Failure("--out FILE is required");
  std::size_t areas = 0;
  auto tris = readAreas(pos.front(), areas);
  QuorraTree tree = QuorraFile::Build(tris);
  auto bytes = QuorraFile::Write(tree);
  // The view borrows the memory of bytes without copying it, so bytes must stay unchanged until
  // the call returns.
  roadvex::platform::writeFileAtomically(*out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // The deepest level is found by scanning all nodes; a tree without nodes reports 0.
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

// The fallback type is checked before the file is opened, so a misspelt --default fails even where
// the point would not have needed it.
int runSurface(const std::vector<std::string>& args) {
  auto pos = positionalArgs(args, {"--default"});
  if (pos.size() != 3) throw Failure("expected FILE X Z");
  SurfaceType fallback = SurfaceType::DIRT;
  if (const std::string* d = flagValue(args, "--default")) {
    auto t = ParseSurfaceType(*d);
    if (!t) throw Failure("--default: unknown surface type '{0}'", *d);
    fallback = *t;
  }
  float x = floatArg(pos[1], "X"), z = floatArg(pos[2], "Z");
  auto text = roadvex::platform::readWholeFile(pos[0]);
  if (!text) throw Failure("cannot read '{0}'", pos[0]);
  // The span points into text, which therefore has to outlive the read below.
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text->data()), text->size());
  QuorraTree tree = QuorraFile::Read(bytes);  // QuorraFormatError reaches the caller as an error
  // The point lies on the ground plane, so its height is passed as 0. The output has no field that
  // tells whether the type came from the map or is the fallback.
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
