#pragma once
// Ear clipping of a simple polygon in the x-y plane.
#include <vector>

#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

class ZelTriangulator {
 public:
  explicit ZelTriangulator(std::vector<roadvex::platform::Vec3> points) : m_points(std::move(points)) {}
  explicit ZelTriangulator(const std::vector<roadvex::platform::Vec2>& points);

  // Indices into the points, three per triangle. A point equal to the one before it (the first
  // point repeated at the end of a closed ring, too) takes no part. A polygon that is not simple
  // runs out of attempts and returns the triangles found until then: fewer than
  // CornerCount() − 2.
  std::vector<int> Triangulate();
  // Signed area: positive for counter-clockwise points (x right, y up). Summed in double
  // precision, so that the winding of a small outline far from the origin comes out right.
  float Area() const;
  // The polygon's corners: indices of the points that differ from the corner before them.
  std::vector<int> Corners() const;
  int CornerCount() const { return static_cast<int>(Corners().size()); }
  bool Snip(int u, int v, int w, int n, const std::vector<int>& V) const;
  // P inside the triangle ABC or on one of its edges.
  static bool InsideTriangle(roadvex::platform::Vec2 A, roadvex::platform::Vec2 B, roadvex::platform::Vec2 C,
                             roadvex::platform::Vec2 P);

  std::vector<roadvex::platform::Vec3> m_points;
  // The signed area found by the last triangulation.
  float area = 0.0f;
};

}  // namespace Kelvaro::Roadvex
