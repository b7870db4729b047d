// Surface-map builder: any outline triangulates and builds without fault; the written map reads
// back, and points that the lookup's own triangle test puts inside the first triangle look up that
// triangle's type (earlier triangles win). The points tried are the centre and points near each
// corner; a float point near a sliver's centre may well lie outside it, and is then not tried.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "road_tools/surface/quorra_area.hpp"
#include "road_tools/surface/quorra_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Kelvaro::Roadvex;
  if (size < 1) return 0;
  const auto type = static_cast<SurfaceType>(data[0] % 8);
  std::vector<Vec3> outline;
  // Pairs of 16-bit coordinates on a 0.25 grid keep the geometry finite and moderate; 16 corners
  // give trees deep enough for every split rule while keeping a run fast.
  for (std::size_t i = 1; i + 4 <= size && outline.size() < 16; i += 4) {
    std::int16_t x, z;
    std::memcpy(&x, data + i, 2);
    std::memcpy(&z, data + i + 2, 2);
    outline.push_back({x * 0.25f, 0.0f, z * 0.25f});
  }
  std::vector<QuorraTriangle> tris = QuorraArea::TrianglesOf(outline, type);
  // A second, shifted copy makes overlaps.
  for (std::size_t i = 0, n = tris.size(); i < n; ++i) {
    QuorraTriangle t = tris[i];
    t.a.x += 3.0f, t.b.x += 3.0f, t.c.x += 3.0f;
    t.type = SurfaceType::SNOW;
    tris.push_back(t);
  }
  QuorraTree tree = QuorraFile::Build(tris);
  auto bytes = QuorraFile::Write(tree);
  QuorraTree back = QuorraFile::Read(bytes);
  if (back.nodes.size() != tree.nodes.size()) __builtin_trap();
  if (!tree.root() || tree.root()->triangles.empty()) return 0;
  const QuorraTriangle& t = tree.root()->triangles.front();
  const Vec3 centre = (t.a + t.b + t.c) / 3.0f;
  const Vec3 probes[] = {centre, t.a + (centre - t.a) * 0.01f, t.b + (centre - t.b) * 0.01f, t.c + (centre - t.c) * 0.01f};
  for (const Vec3& p : probes)
    if (QuorraNode::IsPointInTriangle(p, t.a, t.b, t.c) && back.Lookup(p, SurfaceType::CUSTOM20) != t.type)
      __builtin_trap();
  return 0;
}
