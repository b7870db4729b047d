// The scene-free part of QuorraArea: outline triangulation (kept apart so tools and fuzzing use it
// without the engine).
#include <algorithm>

#include "road_tools/surface/quorra_area.hpp"

namespace Kelvaro::Roadvex {

bool QuorraArea::isClockwise(const std::vector<Vec3>& v) {
  // In double: at map coordinates (z about 7e6) the float terms round by more than a small
  // outline's whole sum, and the winding came out wrong for one small triangle in twelve.
  double sum = 0.0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Vec3& a = v[i];
    const Vec3& b = v[(i + 1) % v.size()];
    sum += (static_cast<double>(b.x) - a.x) * (static_cast<double>(a.z) + b.z);
  }
  return sum >= 0.0;
}

bool QuorraArea::collisionTrianglePoint(Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
  return determinant(b - a, p - a) > 0.0f && determinant(c - b, p - b) > 0.0f && determinant(a - c, p - c) > 0.0f;
}

void QuorraArea::Triangulate(const std::vector<Vec3>& outline, std::vector<Vec3>& vertices, std::vector<int>& triangles) {
  vertices.clear();
  triangles.clear();
  for (const Vec3& p : outline)
    if (std::find(vertices.begin(), vertices.end(), p) == vertices.end()) vertices.push_back(p);
  if (!isClockwise(vertices)) std::reverse(vertices.begin(), vertices.end());

  std::vector<int> R(vertices.size());
  for (std::size_t i = 0; i < R.size(); ++i) R[i] = static_cast<int>(i);
  while (R.size() >= 3) {
    bool cut = false;
    for (std::size_t i = 0; i + 2 < R.size(); ++i) {
      const Vec3& a = vertices[static_cast<std::size_t>(R[i])];
      const Vec3& b = vertices[static_cast<std::size_t>(R[i + 1])];
      const Vec3& c = vertices[static_cast<std::size_t>(R[i + 2])];
      if ((b.x - a.x) * (c.z - b.z) - (b.z - a.z) * (c.x - b.x) >= 0.0f) continue;
      bool empty = true;
      for (const Vec3& p : vertices)
        if (collisionTrianglePoint(c.xz(), b.xz(), a.xz(), p.xz())) {
          empty = false;
          break;
        }
      if (!empty) continue;
      triangles.insert(triangles.end(), {R[i], R[i + 1], R[i + 2]});
      R.erase(R.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      cut = true;
      break;
    }
    if (!cut) break;
  }
}

std::vector<QuorraTriangle> QuorraArea::TrianglesOf(const std::vector<Vec3>& outline, SurfaceType type, bool* whole) {
  std::vector<Vec3> v;
  std::vector<int> t;
  Triangulate(outline, v, t);
  if (whole) *whole = v.size() >= 3 && t.size() == 3 * (v.size() - 2);
  std::vector<QuorraTriangle> out;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    auto flat = [&](int k) {
      Vec3 p = v[static_cast<std::size_t>(k)];
      return Vec3{p.x, 0.0f, p.z};
    };
    out.push_back({flat(t[i]), flat(t[i + 1]), flat(t[i + 2]), type});
  }
  return out;
}

}  // namespace Kelvaro::Roadvex
