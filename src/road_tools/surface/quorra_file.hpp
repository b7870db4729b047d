#pragma once
// The binary surface-map format and the tool that builds the tree from triangles.
//
// Byte 0 is a format byte that readers skip; then node records follow until the end, the root
// first and every parent before its children. All integers are int32 and all floats float32,
// little-endian:
//   id, currentDepth, minX, maxX, minY, maxY, NWid, NEid, SWid, SEid,
//   [root only: triangle count, then per triangle a.x a.z b.x b.z c.x c.z (float32) + type (uint8)],
//   index count, indexes (int32 each).
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "road_tools/surface/quorra_node.hpp"

namespace Kelvaro::Roadvex {

class QuorraFormatError : public std::runtime_error {
 public:
  explicit QuorraFormatError(const std::string& what) : std::runtime_error(what) {}
};

class QuorraFile {
 public:
  static constexpr std::uint8_t kFormatByte = 1;

  // The tree in `data`. Fewer than 2 bytes hold no tree (an empty result). Every count is checked
  // against the bytes that remain: truncated or inconsistent data throws QuorraFormatError and
  // nothing is returned.
  static QuorraTree Read(std::span<const std::uint8_t> data);
  static std::vector<std::uint8_t> Write(const QuorraTree& tree);

  // A quad tree over the triangles' bounding rectangle: a node with more than maxTriangles
  // triangles is split into four quadrants (NW, NE, SW, SE; north is +z) until maxDepth, unless
  // the quadrants together would list more than about twice its triangles (long thin triangles
  // crossing it) or the tree reached 65536 nodes; such nodes stay leaves with more than
  // maxTriangles. Triangles without area are dropped, and
  // the rest are stored in the winding whose edges count as inside. Where triangles overlap (or
  // share an edge), the earlier one wins in lookups.
  static QuorraTree Build(const std::vector<QuorraTriangle>& triangles);
};

}  // namespace Kelvaro::Roadvex
