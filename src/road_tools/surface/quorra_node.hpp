#pragma once
// The surface-type map: a quad tree over the ground plane whose leaves list the triangles that
// cover their rectangle, each tagged with a surface type. A node's y axis is the world z axis.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "road_tools/surface/surface_type.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec3;

struct QuorraTriangle {
  Vec3 a{}, b{}, c{};  // on the ground plane, y = 0
  SurfaceType type = SurfaceType::TARMAC;
};

class QuorraNode {
 public:
  static constexpr int maxDepth = 10;
  static constexpr int maxTriangles = 24;
  // One above the largest id loaded so far.
  static int idCounter;

  int id = 0;
  std::vector<QuorraTriangle> triangles;  // only in the root
  std::vector<int> triangleIndexes;       // into the root's triangles
  int currentDepth = 0;
  QuorraNode* baseNode = nullptr;  // the root
  QuorraNode* NW = nullptr;
  QuorraNode* NE = nullptr;
  QuorraNode* SW = nullptr;
  QuorraNode* SE = nullptr;
  int NWid = 0, NEid = 0, SWid = 0, SEid = 0;
  std::array<std::uint8_t, 4> data{};
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool inited = false;

  // (x, y) inside the rectangle, bounds included.
  bool Contains(float x, float y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
  int triangleCount() const { return static_cast<int>(triangleIndexes.size()); }
  std::string ToString() const;

  // On the ground plane (x, z): the three edge tests (negative or not) agree. A zero test counts as
  // not negative, so edge points are inside only in the winding whose interior tests non-negative.
  // A triangle without area contains no point.
  static bool IsPointInTriangle(const Vec3& point, const Vec3& p0, const Vec3& p1, const Vec3& p2);
};

// A loaded tree: every node it holds (the root first) and the lookup.
class QuorraTree {
 public:
  std::vector<std::unique_ptr<QuorraNode>> nodes;

  QuorraNode* root() const { return nodes.empty() ? nullptr : nodes.front().get(); }
  // The type of the first triangle holding (x, z) in the leaf that covers it, else `fallback`.
  SurfaceType Lookup(const Vec3& position, SurfaceType fallback) const;
  // The nodes breadth first from the root, children in the order NW, NE, SW, SE (each once).
  std::vector<const QuorraNode*> BreadthFirst() const;
};

}  // namespace Kelvaro::Roadvex
