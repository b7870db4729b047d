#pragma once
// Ear clipping of a simple polygon in the x-y plane.
#include <vector>

#include "platform/core/math.hpp"

namespace Kelvaro::Roadvex {

class ZelTriangulator {
 public:
  explicit ZelTriangulator(std::vector<roadvex::platform::Vec3> points) : m_points(std::move(points)) {}
  explicit ZelTriangulator(const std::vector<roadvex::platform::Vec2>& points);

  // Indices into the points, three per triangle. A polygon that is not simple runs out of attempts
  // and returns the triangles found until then.
  std::vector<int> Triangulate();
  // Signed area: positive for counter-clockwise points (x right, y up).
  float Area() const;
  bool Snip(int u, int v, int w, int n, const std::vector<int>& V) const;
  // P inside the triangle ABC or on one of its edges.
  static bool InsideTriangle(roadvex::platform::Vec2 A, roadvex::platform::Vec2 B, roadvex::platform::Vec2 C,
                             roadvex::platform::Vec2 P);

  std::vector<roadvex::platform::Vec3> m_points;
  // The signed area found by the last triangulation.
  float area = 0.0f;
};

}  // namespace Kelvaro::Roadvex
