// Surface-map reader: any bytes either load or throw QuorraFormatError; a loaded tree answers
// lookups, and writing it gives bytes that load to the same tree.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "road_tools/surface/quorra_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Kelvaro::Roadvex;
  QuorraTree tree;
  try {
    tree = QuorraFile::Read(std::span<const std::uint8_t>(data, size));
  } catch (const QuorraFormatError&) {
    return 0;
  }
  if (!tree.root()) return 0;
  const QuorraNode& r = *tree.root();
  const float probes[][2] = {{r.minX, r.minY}, {r.maxX, r.maxY}, {0.5f * (r.minX + r.maxX), 0.5f * (r.minY + r.maxY)}, {0, 0}};
  for (const auto& p : probes) (void)tree.Lookup({p[0], 0.0f, p[1]}, SurfaceType::DIRT);
  (void)tree.BreadthFirst();
  auto bytes = QuorraFile::Write(tree);
  QuorraTree again = QuorraFile::Read(bytes);  // must not throw: our own output
  if (again.nodes.size() != tree.nodes.size()) __builtin_trap();
  if (QuorraFile::Write(again) != bytes) __builtin_trap();
  return 0;
}
